#include "SaveImageDialog.h"

#include "Texts.h"

#include "CompletionPopupGuard.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>

#include <array>

namespace nerumbo {

namespace {

struct ImageType {
    ImageFormat format;
    const char* caption;
};

// In the order the list shows them; the first is the one chosen at first.
constexpr std::array<ImageType, 3> Types = {{
    {ImageFormat::Png, "Immagine PNG"},
    {ImageFormat::Svg, "Disegno SVG"},
    {ImageFormat::Pdf, "Documento PDF"},
}};

QString TypeName(const ImageType& type)
{
    return QStringLiteral("%1 (*.%2)").arg(QString::fromUtf8(type.caption), ImageExtension(type.format));
}

QString TypeName(ImageFormat format)
{
    for (const ImageType& type : Types) {
        if (type.format == format)
            return TypeName(type);
    }
    return TypeName(Types.front());
}

// Where the first save goes: the user's pictures, or home when there is no
// such folder.
QString FirstFolder()
{
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    return !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
}

} // namespace

QStringList SaveImageDialog::FileTypes()
{
    QStringList list;
    for (const ImageType& type : Types)
        list << TypeName(type);
    return list;
}

SaveImageDialog::SaveImageDialog(QWidget* parent)
    : QFileDialog(parent)
{
    setObjectName(QStringLiteral("SalvaImmagine"));
    setWindowTitle(Say(Text::SaveImageTitle));
    // Qt's own dialog, like the open-picture dialog: the same look, and the
    // same Italian texts from Qt's translations.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setNameFilters(FileTypes());
    new CompletionPopupGuard(*this);
    m_folder = FirstFolder();
}

ImageFormat SaveImageDialog::chosenFormat() const
{
    const qsizetype index = FileTypes().indexOf(selectedNameFilter());
    return index >= 0 ? Types[std::size_t(index)].format : Types.front().format;
}

void SaveImageDialog::accept()
{
    // A name without one of the three extensions gets the chosen type's, so
    // that the check for an existing file is made on the name written. A pipe
    // or a device keeps its name: the chosen type is written into it.
    const QStringList files = selectedFiles();
    const bool stream = files.size() == 1 && IsStreamTarget(files.constFirst());
    // Nothing is replaced there, so there is nothing to ask about.
    setOption(QFileDialog::DontConfirmOverwrite, stream);
    if (files.size() == 1 && !stream && !QFileInfo(files.constFirst()).isDir()
        && !ImageFormatForFile(files.constFirst())) {
        const QString named = files.constFirst() + QLatin1Char('.') + ImageExtension(chosenFormat());
        // selectFile() leaves the name field alone while it has the focus,
        // as it has when the user pressed Enter in it.
        if (auto* field = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            field->setText(QDir::toNativeSeparators(named));
        else
            selectFile(named);
    }
    QFileDialog::accept();
}

std::optional<SaveImageDialog::Choice> SaveImageDialog::execute()
{
    // Each time in the folder of the last save that worked, on the name last
    // chosen and its type: after a failure, the user corrects the place
    // without retyping the rest.
    setDirectory(m_folder);
    selectNameFilter(TypeName(m_format)); // rewrites the name's extension: the name comes after
    selectFile(m_name);
    if (exec() != QDialog::Accepted || selectedFiles().isEmpty())
        return std::nullopt;
    const QString fileName = selectedFiles().constFirst();
    const auto format = ImageFormatForFile(fileName);
    const Choice choice {fileName, format ? *format : chosenFormat()};
    m_name = QFileInfo(fileName).fileName();
    m_format = choice.format;
    return choice;
}

void SaveImageDialog::saved(const QString& fileName)
{
    m_folder = QFileInfo(fileName).absolutePath();
}

QString SaveImageDialog::folder() const
{
    return m_folder;
}

} // namespace nerumbo
