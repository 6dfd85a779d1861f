// A batch conversion on several cores: up to N worker processes, copies of this one made once
// per batch, take the rows one after another over their standard input. Every row has a
// decoder and an encoder of its own (the decoder library is process-wide), and the batch
// prints each row's lines in the order of the rows given, as a run of one row at a time
// would.
#pragma once
#include <QList>
#include <QString>

#include "ConvertJob.h"

namespace sonivex {

class TerminalJobHost;

// Whether workers can be made as copies of this process: only while it runs a single thread
// (a copy holds only the copying thread, so a lock another thread held would never be freed).
bool ProcessCanBeCopied();

// Runs the rows on up to `jobs` workers, each writing into `folder` with `options`, and
// prints every row's lines on standard output in row order. A row that conflicts with an
// unfinished earlier row waits for it; a worker that dies gives its row a failure naming the
// file and the batch goes on. A stop request (Ctrl-C, SIGTERM,
// SIGHUP) is passed on to the workers, no new row starts, and the result is cancelled. A
// batch that is killed takes its workers with it: none of them moves a file into place after.
// `host` draws the batch's bar (the rows done of all, speed and time left) on a terminal.
ConvertJobResult RunConvertBatchOnWorkers(TerminalJobHost& host, const QList<ConvertRow>& rows, const QString& folder,
                                          const ConvertOptions& options, int jobs);

}  // namespace sonivex
