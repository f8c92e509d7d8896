#include "SaveImageDialog.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>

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
    setWindowTitle(QStringLiteral("Salva immagine"));
    // Qt's own dialog, like the open-picture dialog: the same look, and the
    // same Italian texts from Qt's translations.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setNameFilters(FileTypes());
    selectFile(QStringLiteral("papiro.png"));
}

ImageFormat SaveImageDialog::chosenFormat() const
{
    const qsizetype index = FileTypes().indexOf(selectedNameFilter());
    return index >= 0 ? Types[std::size_t(index)].format : Types.front().format;
}

void SaveImageDialog::accept()
{
    // A name without one of the three extensions gets the chosen type's, so
    // that the check for an existing file is made on the name written.
    const QStringList files = selectedFiles();
    if (files.size() == 1 && !QFileInfo(files.constFirst()).isDir()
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
    if (exec() != QDialog::Accepted || selectedFiles().isEmpty())
        return std::nullopt;
    const QString fileName = selectedFiles().constFirst();
    const auto format = ImageFormatForFile(fileName);
    return Choice {fileName, format ? *format : chosenFormat()};
}

} // namespace nerumbo
