#include "OpenPictureDialog.h"

#include "CompletionPopupGuard.h"
#include "Picture.h"
#include "PictureLoader.h"
#include "PictureTypes.h"
#include "Texts.h"

#include <QComboBox>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeView>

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
                m_preview->setText(Say(Text::NoPreview));
            else
                m_preview->setPixmap(QPixmap::fromImage(loaded.image));
        });
    connect(m_previewLoader, &PictureLoader::failed, this,
        [this](const QString&, const QString&) { m_preview->setText(Say(Text::NoPreview)); });
    connect(this, &QFileDialog::currentChanged, this, &OpenPictureDialog::showPreview);
    // Each folder's entries come in after it is opened; the columns follow them.
    if (auto* files = findChild<QFileSystemModel*>())
        connect(files, &QFileSystemModel::directoryLoaded, this, &OpenPictureDialog::fitColumns);
    // Wide and tall enough for the side bar, the four columns of the detail
    // view and the preview to read whole; no larger than the screen.
    QSize size = DefaultSize;
    if (const QScreen* shown = parent ? parent->screen() : QGuiApplication::primaryScreen())
        size = size.boundedTo(shown->availableSize() * 9 / 10);
    resize(size.expandedTo(minimumSizeHint()));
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

void OpenPictureDialog::showEvent(QShowEvent* event)
{
    QFileDialog::showEvent(event);
    fitSideBar();
    fitColumns();
}

void OpenPictureDialog::fitSideBar()
{
    auto* sideBar = findChild<QListView*>(QStringLiteral("sidebar"));
    auto* splitter = findChild<QSplitter*>(QStringLiteral("splitter"));
    if (!sideBar || !splitter || splitter->count() != 2)
        return;
    const int needed = sideBar->sizeHintForColumn(0) + 2 * sideBar->frameWidth()
        + (sideBar->verticalScrollBar()->isVisible() ? sideBar->verticalScrollBar()->width() : 0);
    const QList<int> sizes = splitter->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (sizes.value(0) < needed && total > needed)
        splitter->setSizes({needed, total - needed});
}

void OpenPictureDialog::fitColumns()
{
    auto* details = findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!details)
        return;
    // Size, type and date as wide as their longest entry; the name column
    // takes the rest of the width, whatever the dialog's size.
    QHeaderView* header = details->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        details->resizeColumnToContents(column);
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
    m_preview->setText(Say(Text::PreviewLoading));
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
