#include "OpenPictureDialog.h"

#include "CompletionPopupGuard.h"
#include "Picture.h"
#include "PictureTypes.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

namespace nerumbo {

namespace {

QStringList Patterns()
{
    QStringList patterns;
    for (const PictureFileType& type : PictureFileTypes())
        patterns << QStringLiteral("*.") + QLatin1String(type.extension);
    return patterns;
}

// One entry per type after "All"; `separator` joins the patterns of "All".
QStringList TypeList(QLatin1String separator)
{
    QStringList list {QStringLiteral("All (%1)").arg(Patterns().join(separator))};
    for (const PictureFileType& type : PictureFileTypes())
        list << QStringLiteral("%1 (*.%2)").arg(QLatin1String(type.caption), QLatin1String(type.extension));
    return list;
}

} // namespace

QStringList OpenPictureDialog::FileTypeNames()
{
    return TypeList(QLatin1String(";"));
}

QStringList OpenPictureDialog::FileTypeFilters()
{
    return TypeList(QLatin1String(" "));
}

OpenPictureDialog::OpenPictureDialog(QWidget* parent)
    : QFileDialog(parent)
{
    setObjectName(QStringLiteral("ApriSfondo"));
    // Qt's own dialog, so that the preview can sit beside the file list.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    new CompletionPopupGuard(*this);

    // Qt's wildcard lists are separated by blanks: "*.gif;*.png" would match
    // nothing. The dialog filters by the blank-separated lists, and the combo
    // box shows them with semicolons. Matching ignores case, since the file
    // model's filter is not QDir::CaseSensitive.
    setNameFilters(FileTypeFilters());
    if (auto* types = findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
        const QStringList names = FileTypeNames();
        for (int i = 0; i < types->count() && i < names.size(); ++i)
            types->setItemText(i, names.at(i));
    }

    m_preview = new QLabel(this);
    m_preview->setObjectName(QStringLiteral("preview"));
    m_preview->setAlignment(Qt::AlignCenter);
    m_preview->setFrameShape(QFrame::StyledPanel);
    m_preview->setMinimumSize(PreviewSize + QSize(8, 8));
    m_preview->setWordWrap(true);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(m_preview, 1, grid->columnCount(), 1, 1);
    else if (layout())
        layout()->addWidget(m_preview);

    connect(this, &QFileDialog::currentChanged, this, &OpenPictureDialog::showPreview);
    // A typed name selects its file in the list without making it current;
    // show that file too.
    if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        connect(name, &QLineEdit::textEdited, this, [this](const QString& text) {
            const QFileInfo typed(directory(), text);
            if (!text.isEmpty() && typed.isFile())
                showPreview(typed.filePath());
        });
    }
}

std::optional<QString> OpenPictureDialog::execute()
{
    if (exec() != QDialog::Accepted || selectedFiles().isEmpty())
        return std::nullopt;
    return selectedFiles().constFirst();
}

void OpenPictureDialog::showPreview(const QString& path)
{
    m_preview->clear();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    // A preview is a courtesy: whatever goes wrong, the dialog carries on.
    try {
        // Decoded no larger than the preview: quick for a photo of any size.
        const Picture picture = LoadPicture(path, PreviewSize);
        QSize size = picture.size();
        if (size.width() > PreviewSize.width() || size.height() > PreviewSize.height())
            size = size.scaled(PreviewSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        const QImage image = size.isEmpty() ? QImage() : picture.rendered(size);
        if (image.isNull())
            m_preview->setText(tr("Nessuna anteprima"));
        else
            m_preview->setPixmap(QPixmap::fromImage(image));
    } catch (...) {
        m_preview->setText(tr("Nessuna anteprima"));
    }
}

} // namespace nerumbo
