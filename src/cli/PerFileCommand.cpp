/*
 * Writes each file's bytes to out in order and turns the three caught exception types into
 * messages on err. Other exception types are not caught here. A failed file sets the status to
 * Failed but the loop goes on.
 */
#include "PerFileCommand.h"

#include "ExitStatus.h"
#include "common/FileErrors.h"

int RunPerFileCommand(const QStringList& files, CliStream& out, CliStream& err, const char* verb,
                      const std::function<QByteArray(const QString& path)>& outputFor) {
    int status = ExitStatus::Completed;
    for (const QString& path : files) {
        try {
            out.write(outputFor(path));
        } catch (const FileChangedError& changed) {
            out.flush();
            err << "quendal-scan: " << path << ": " << changed.reason() << '\n';
            err.flush();
            status = ExitStatus::Failed;
        } catch (const FileAccessError& error) {
            out.flush(); // the lines before the failure come before its message
            err << "quendal-scan: cannot " << verb << ' ' << path << ": " << error.reason() << '\n';
            err.flush();
            status = ExitStatus::Failed;
        } catch (const NotARegularFile& notFile) {
            out.flush();
            err << "quendal-scan: " << path << ": not a regular file (" << notFile.kind << ")\n";
            err.flush();
            status = ExitStatus::Failed;
        }
        // Checked after every file, so once out has failed no further file is analysed.
        if (out.failed())
            break;
    }
    // A write error gives Failed even if every file succeeded, and its message comes after the
    // per-file ones.
    if (!out.flush()) {
        err << "quendal-scan: cannot write the results: " << out.errorString() << '\n';
        err.flush();
        return ExitStatus::Failed;
    }
    return status;
}
