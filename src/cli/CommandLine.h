#pragma once

#include "ScanOptions.h"

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// What the command line asks for.
struct CommandLine {
    enum class Mode { Help, Header, Details, Scan };
    Mode mode = Mode::Scan;
    QStringList headerFiles;  // Header: the files to analyse
    QStringList detailsFiles; // Details: the files to analyse whole
    ScanOptions scan;         // Scan: the search
};

// Parses the arguments (without the program name) as the program decoded them from its argv,
// so that names that are not UTF-8 keep their bytes. "--" ends the options. On bad usage returns
// nothing and says why in error, naming the option at fault.
std::optional<CommandLine> ParseCommandLine(const QStringList& args, QString& error);

// The --help text, with the table of exit statuses.
QString UsageText();

// Parses the options of a folder search (see ParseCommandLine); on bad usage, or when the
// arguments ask for something else than a search, returns nothing and says why in error.
std::optional<ScanOptions> ParseScanOptions(const QStringList& args, QString& error);

// Every option the parser knows, as it knows them; the manual page and --help name each.
QList<QCommandLineOption> CommandLineOptions();
