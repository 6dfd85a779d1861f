#include "Gui.h"

#include <QApplication>

#include "AppIdentity.h"

namespace sonivex {

int runGui(int argc, char** argv) {
    QApplication app(argc, argv);
    applyAppIdentity();
    return 0;
}

}  // namespace sonivex
