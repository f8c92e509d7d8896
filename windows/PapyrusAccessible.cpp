/*
 * Presents the drawn glyph cells to accessibility tools as children of the papyrus, after its real
 * child widgets. The factory wraps a papyrus in an interface that makes cell interfaces on demand
 * and keeps their registered ids by cell index. Both kinds read the window and its cell layer
 * live, and the layer's generation number tells whether an index still means the same cell. Focus
 * announcements go through the same cell lookup, so events and queries share one object per cell.
 */
#include "PapyrusAccessible.h"

#include "CellLayer.h"
#include "PapyrusScene.h"
#include "PapyrusWindow.h"
#include "Texts.h"

#include <QAccessibleWidget>
#include <QPointer>
#include <QWindow>

#include <vector>

namespace nerumbo {

namespace {

// One drawn cell of the latest run; stale once a new run replaces the cells.
class CellAccessible : public QAccessibleInterface {
public:
    CellAccessible(PapyrusWindow* papyrus, const CellLayer* layer, std::size_t index)
        : m_papyrus(papyrus)
        , m_layer(layer)
        , m_index(index)
        , m_generation(layer->generation())
    {
    }

    // The pointers are tested before the generation and the index, since either object may be gone
    // while a tool still holds this interface.
    bool isValid() const override
    {
        return m_papyrus && m_layer && m_layer->generation() == m_generation
            && m_index < m_layer->cells().size();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_papyrus ? m_papyrus->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(m_papyrus); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessible::Role role() const override { return QAccessible::Graphic; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        // Validity comes first: cellRect() indexes the cells unchecked, so a stale index must not
        // reach it.
        if (!isValid() || !m_papyrus->isVisible() || !m_papyrus->rect().intersects(cellRect())) {
            state.invisible = true;
            return state;
        }
        state.readOnly = true;
        state.focusable = true;
        state.focused = m_papyrus->hasFocus() && m_papyrus->focusedCell() == m_index;
        return state;
    }
    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name || !isValid())
            return {};
        // A blank reads as a word: a lone space reads as nothing.
        const char16_t hint = m_layer->cells()[m_index].Hint;
        return hint == u' ' ? Say(Text::BlankCell) : QString(QChar(hint));
    }
    void setText(QAccessible::Text, const QString&) override { }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        // Cell rectangles are in papyrus coordinates; only the corner is mapped to the screen, the
        // size stays.
        const QRect local = cellRect();
        return QRect(m_papyrus->mapToGlobal(local.topLeft()), local.size());
    }

    std::size_t index() const { return m_index; }

private:
    QRect cellRect() const { return CellRect(m_layer->cells()[m_index]); }

    // Guarded pointers turn null when the widgets are destroyed, which isValid() relies on.
    QPointer<PapyrusWindow> m_papyrus;
    QPointer<const CellLayer> m_layer;
    std::size_t m_index;
    quint64 m_generation;
};

// The papyrus with its widgets first (background, rules), then one child per cell.
class PapyrusAccessible : public QAccessibleWidget {
public:
    explicit PapyrusAccessible(PapyrusWindow* papyrus)
        : QAccessibleWidget(papyrus, QAccessible::Client)
    {
    }

    int childCount() const override { return widgetChildCount() + int(layer()->cells().size()); }

    QAccessibleInterface* child(int index) const override
    {
        const int widgets = widgetChildCount();
        // Widgets take the low indexes: with 3 of them, child 5 is cell 2. indexOfChild() must
        // keep the same order.
        if (index < widgets)
            return QAccessibleWidget::child(index);
        return cell(std::size_t(index - widgets));
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        // A cell from an earlier run gets -1, as its old index may now belong to another cell.
        if (const auto* cell = dynamic_cast<const CellAccessible*>(child))
            return cell->isValid() ? widgetChildCount() + int(cell->index()) : -1;
        return QAccessibleWidget::indexOfChild(child);
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        const PlacedCell* hit = papyrus()->cellAt(papyrus()->mapFromGlobal(QPoint(x, y)));
        // The hit points into the layer's own cell array, so the distance from its start is the
        // cell's index.
        if (hit)
            return cell(std::size_t(hit - layer()->cells().data()));
        return QAccessibleWidget::childAt(x, y);
    }

    QAccessibleInterface* focusChild() const override
    {
        if (const auto focused = papyrus()->focusedCell(); focused && papyrus()->hasFocus())
            return cell(*focused);
        return QAccessibleWidget::focusChild();
    }

    // Gives the interface of a cell, made at the first request and reused until the generation
    // changes; null when the index is past the end.
    QAccessibleInterface* cell(std::size_t index) const
    {
        const CellLayer* cells = layer();
        if (index >= cells->cells().size())
            return nullptr;
        // Old ids go before the table is sized and read, or a tool would be handed a cell of the
        // earlier run.
        if (m_generation != cells->generation()) {
            forgetCells();
            m_generation = cells->generation();
        }
        // Sized for the whole run at once; an id of 0 marks a cell not yet asked for.
        if (m_ids.size() <= index)
            m_ids.resize(cells->cells().size(), 0);
        if (!m_ids[index]) {
            // Registered, so that the accessibility cache owns it and hands out ids.
            // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDeleteLeaks): the cache deletes it
            m_ids[index]
                = QAccessible::registerAccessibleInterface(new CellAccessible(papyrus(), cells, index));
        }
        return QAccessible::accessibleInterface(m_ids[index]);
    }

private:
    PapyrusWindow* papyrus() const { return static_cast<PapyrusWindow*>(widget()); }
    const CellLayer* layer() const
    {
        return papyrus()->findChild<CellLayer*>(QString(), Qt::FindDirectChildrenOnly);
    }
    int widgetChildCount() const { return QAccessibleWidget::childCount(); }

    // Deletes the registered interfaces through the cache that owns them, then empties the table
    // so that no deleted id is looked up.
    void forgetCells() const
    {
        for (const QAccessible::Id id : m_ids) {
            if (id)
                QAccessible::deleteAccessibleInterface(id);
        }
        m_ids.clear();
    }

    // Mutable because the const queries fill this table as they go.
    mutable std::vector<QAccessible::Id> m_ids;
    mutable quint64 m_generation = 0;
};

QAccessibleInterface* PapyrusFactory(const QString& className, QObject* object)
{
    // Qt also asks with the names of base classes; null leaves those, and other objects, to other
    // factories.
    if (className == QLatin1String(PapyrusWindow::staticMetaObject.className()) && object->isWidgetType())
        return new PapyrusAccessible(static_cast<PapyrusWindow*>(object));
    return nullptr;
}

} // namespace

void AnnounceCellFocus(PapyrusWindow& papyrus)
{
    // Nothing is made for nobody listening, nor said of a window the
    // keyboard is not in.
    if (!QAccessible::isActive() || !papyrus.hasFocus())
        return;
    // Stays null without a focused cell or its interface, and the event then goes to the widget
    // holding the focus.
    QAccessibleInterface* focused = nullptr;
    if (const auto cell = papyrus.focusedCell()) {
        if (auto* window = dynamic_cast<PapyrusAccessible*>(QAccessible::queryAccessibleInterface(&papyrus)))
            focused = window->cell(*cell);
    }
    if (focused) {
        QAccessibleEvent event(focused, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    } else {
        // The glyph area, which holds the keyboard for the papyrus.
        QWidget* area = papyrus.focusProxy() ? papyrus.focusProxy() : &papyrus;
        QAccessibleEvent event(area, QAccessible::Focus);
        QAccessible::updateAccessibility(&event);
    }
}

void InstallPapyrusAccessibility()
{
    // A static local is initialised once, so the factory is installed a single time however many
    // windows call this.
    static const bool installed = [] {
        QAccessible::installFactory(PapyrusFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace nerumbo
