#include "GlyphView.h"

#include "ColumnLayout.h"
#include "GlyphArt.h"
#include "PaintPapyrus.h"

#include <QAccessibleWidget>
#include <QPainter>

namespace nerumbo {

namespace {

// Screen readers name a cell by its letter. The name is asked for only when
// an assistive tool looks, rather than pushed as each of hundreds of cells is
// made, which would build an accessibility object for every one of them.
class GlyphAccessible : public QAccessibleWidget {
public:
    explicit GlyphAccessible(GlyphView* view)
        : QAccessibleWidget(view, QAccessible::Graphic)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        const auto* view = static_cast<const GlyphView*>(widget());
        if (kind == QAccessible::Name && view->accessibleName().isEmpty() && !view->letter().isEmpty())
            return view->letter();
        return QAccessibleWidget::text(kind);
    }
};

QAccessibleInterface* GlyphAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String(GlyphView::staticMetaObject.className()) && object->isWidgetType())
        return new GlyphAccessible(static_cast<GlyphView*>(object));
    return nullptr;
}

} // namespace

GlyphView::GlyphView(QWidget* parent)
    : QWidget(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(GlyphAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    // Transparent cell: the background and older cells show through.
    setAttribute(Qt::WA_NoSystemBackground);
}

void GlyphView::setPicture(const QPixmap& picture)
{
    m_picture = picture;
    update();
}

void GlyphView::setGlyph(GlyphId id)
{
    m_glyph = id;
    setPicture(GlyphPicture(id));
}

void GlyphView::setLetter(const QString& letter)
{
    m_letter = letter;
    setToolTip(letter);
}

void GlyphView::paintEvent(QPaintEvent*)
{
    if (m_picture.isNull())
        return;
    QPainter painter(this);
    // A glyph of the alphabet is drawn as the papyrus draws its cells.
    if (m_glyph && size() == QSize(CellSize, CellSize)) {
        PaintGlyphs(painter, {PlacedCell {0, *m_glyph, {0, 0}, u' '}}, rect(),
            PaintTarget::Screen(devicePixelRatioF()));
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // At its own size the plain copy is the fast path; otherwise stretch.
    if (m_picture.deviceIndependentSize().toSize() == size())
        painter.drawPixmap(0, 0, m_picture);
    else
        painter.drawPixmap(rect(), m_picture);
}

} // namespace nerumbo
