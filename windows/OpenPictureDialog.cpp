#include "OpenPictureDialog.h"

#include "CompletionPopupGuard.h"
#include "Picture.h"
#include "PictureLoader.h"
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
    for (const PictureFileType& type : PictureFileTypes()) {
        for (const QString& extension : type.extensionList())
            patterns << QStringLiteral("*.") + extension;
    }
    return patterns;
}

// One entry per type after "All"; `separator` joins the patterns of "All".
QStringList TypeList(QLatin1String separator)
{
    QStringList list {QStringLiteral("All (%1)").arg(Patterns().join(separator))};
    for (const PictureFileType& type : PictureFileTypes()) {
        const QStringList extensions = type.extensionList();
        list << QStringLiteral("%1 (*.%2)")
                    .arg(QLatin1String(type.caption), extensions.join(QStringLiteral(" *.")));
    }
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

    // Made on the picture thread, so that a huge file never holds the dialog up.
    m_previewLoader = new PictureLoader(this);
    connect(
        m_previewLoader, &PictureLoader::loaded, this, [this](const QString&, const LoadedPicture& loaded) {
            if (loaded.image.isNull())
                m_preview->setText(tr("Nessuna anteprima"));
            else
                m_preview->setPixmap(QPixmap::fromImage(loaded.image));
        });
    connect(m_previewLoader, &PictureLoader::failed, this,
        [this](const QString&, const QString&) { m_preview->setText(tr("Nessuna anteprima")); });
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
    const int result = exec();
    // A preview still waiting would only hold up the picture chosen.
    m_previewLoader->cancel();
    if (result != QDialog::Accepted || selectedFiles().isEmpty())
        return std::nullopt;
    return selectedFiles().constFirst();
}

bool OpenPictureDialog::previewPending() const
{
    return m_previewLoader->isLoading();
}

void OpenPictureDialog::showPreview(const QString& path)
{
    // Whatever the older selection still has coming is dropped.
    m_previewLoader->cancel();
    m_preview->clear();
    if (path.isEmpty() || !QFileInfo(path).isFile())
        return;
    m_preview->setText(tr("Anteprima…"));
    // A preview is a courtesy: whatever goes wrong, the dialog carries on
    // with "Nessuna anteprima".
    m_previewLoader->start(path, [](const QString& name, const std::stop_token& stop) {
        // Decoded no larger than the preview: quick for a photo of any size.
        const Picture picture = LoadPicture(name, PreviewSize, stop);
        QSize size = picture.size();
        if (size.width() > PreviewSize.width() || size.height() > PreviewSize.height())
            size = size.scaled(PreviewSize, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
        // Drawn here too: a metafile is rendered away from the dialog as well.
        return LoadedPicture {picture, size.isEmpty() ? QImage() : picture.rendered(size)};
    });
}

} // namespace nerumbo
