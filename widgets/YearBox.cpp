/*
 * Turns a line edit into a year field: at most four characters, digits only, with a "YYYY" hint
 * shown while it is empty.
 */
#include "YearBox.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace sonivex {

void MakeYearBox(QLineEdit* box) {
    box->setMaxLength(4);
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), box));
    box->setPlaceholderText(QStringLiteral("YYYY"));
}

}  // namespace sonivex
