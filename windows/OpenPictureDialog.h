#pragma once

#include <QFileDialog>
#include <QString>
#include <QStringList>

#include <optional>

class QLabel;

namespace nerumbo {

class PictureLoader;

/// The open-picture dialog `ApriSfondo`: one existing picture file, offered by
/// the types the picture loader reads, with a preview beside the file list.
class OpenPictureDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit OpenPictureDialog(QWidget* parent = nullptr);

    /// The file-type list as the user sees it, "All (…)" first.
    static QStringList FileTypeNames();
    /// The same list in the wildcard form the file list filters by.
    static QStringList FileTypeFilters();

    /// Run modally; the chosen file, or nothing when the user cancels.
    std::optional<QString> execute();

    /// The size it opens at, where the screen has room for it.
    static constexpr QSize DefaultSize {1000, 560};

    /// Greatest size of the preview picture; larger pictures are scaled down.
    static constexpr QSize PreviewSize {200, 200};

    /// Whether the preview of the selected file is still being made.
    bool previewPending() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showPreview(const QString& path);
    /// The side bar as wide as its longest place, the detail columns as wide
    /// as what they show (the names take the rest).
    void fitSideBar();
    void fitColumns();

    QLabel* m_preview = nullptr;
    PictureLoader* m_previewLoader = nullptr;
};

} // namespace nerumbo
