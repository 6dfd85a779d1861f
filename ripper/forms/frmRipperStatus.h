// The rip job window ("CD Ripper Status..."): the job window with the rip captions. It opens
// the CD tab's drive when it is made and runs the rip job over the checked tracks.
#pragma once
#include <QList>

#include "JobWindow.h"
#include "RipJob.h"

namespace sonivex {

class frmRipperStatus final : public JobWindow {
    Q_OBJECT
public:
    // Opens `drivePath` and reads its table of contents; on failure says why (OpenCdDrivePath)
    // and stays open without the rest of its setup.
    frmRipperStatus(const QString& drivePath, QList<int> positions, RipOptions options, QWidget* parent = nullptr);

    bool driveOpened() const { return driveOpened_; }
    const RipJobResult& result() const { return result_; }

protected:
    void runJob() override;
    QStringList rowSources() const override;
    QList<double> rowSeconds() const override;

private:
    QList<int> positions_;
    RipOptions options_;
    bool driveOpened_ = false;
    RipJobResult result_;
};

}  // namespace sonivex
