#pragma once

#include "Cartouche.h"
#include "CartoucheExport.h"
#include "ClassSheets.h"
#include "NameList.h"
#include "PapyrusExport.h"
#include "TextRules.h"

#include <QString>
#include <QStringList>

#include <optional>

class QTextStream;

namespace nerumbo {

/// Exit status of a command line that cannot be understood, as command-line tools use.
inline constexpr int UsageErrorStatus = 2;

/// A papyrus made from the command line instead of the window: written to a
/// picture file, printed in Unicode hieroglyphs, or both. Checked as far as
/// can be without an application object: the text is read and within the
/// limit, the output's extension known, the scale in range.
struct PapyrusRequest {
    QString text; ///< as given, its line breaks as they were
    QString output; ///< the picture file; empty for none
    ImageFormat format = ImageFormat::Png;
    int scale = DefaultPngScale;
    bool backgroundOff = false;
    QString backgroundFile; ///< a picture instead of the papyrus texture; empty for the texture
    bool unicode = false; ///< print the text in hieroglyphs on standard output
};

/// A name in a cartouche, written to a file. Checked already: the name has
/// something to write and not too much, the sizes are in range.
struct CartoucheRequest {
    QString name;
    CartoucheLayout layout;
    QString output;
    ImageFormat format = ImageFormat::Png;
    int dpi = DefaultCartoucheDpi;
};

/// The sheets for a class, written to a PDF file. The list is read and checked already.
struct SheetsRequest {
    std::vector<ListedName> names;
    Paper paper = Paper::A4;
    QString output;
};

/// What the command line asks of this run.
struct CommandLine {
    /// Set when the run ends here, its output already written: help or version
    /// shown (0), or a wrong command line or input reported (UsageErrorStatus).
    std::optional<int> exitStatus;
    /// Set when the options ask for a papyrus without the window.
    std::optional<PapyrusRequest> request;
    std::optional<CartoucheRequest> cartouche;
    std::optional<SheetsRequest> sheets;
    /// Whether Qt's platform was named with -platform.
    bool platformChosen = false;
    /// The program's name as started, for the messages.
    QString program;
};

/// The length of a text as the papyrus counts it: UTF-16 units, each line
/// break (CR LF, lone CR or LF, or a Unicode line or paragraph separator)
/// counting as two.
qsizetype CountedTextLength(const QString& text);

/// Reads the program's options from `arguments` (the program's own name
/// first). Runs before any application object exists, so that help, version
/// and errors need no display; they are written to `out` and `err` here.
/// Qt's own options (-platform, -style, ...) are accepted and left to Qt.
/// A text file named "-" is read from standard input.
CommandLine ParseCommandLine(const QStringList& arguments, QTextStream& out, QTextStream& err);

/// The same on the process's own arguments, writing to stdout and stderr.
CommandLine ParseCommandLine(int argc, char** argv);

} // namespace nerumbo
