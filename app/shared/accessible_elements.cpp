#include "accessible_elements.h"

#include "accessible_cover.h"

#include <QAccessibleObject>
#include <QQuickItem>
#include <QQuickWindow>

namespace mensurio {
namespace {

// The item's Accessible attached object, if it has one.
const QObject *accessibleAttached(const QObject *item)
{
    for (const QObject *child : item->children()) {
        if (qstrcmp(child->metaObject()->className(), "QQuickAccessibleAttached") == 0)
            return child;
    }
    return nullptr;
}

// Qt Quick shows an item to assistive tools when it has an Accessible attached object that is
// not ignored (the flag it keeps for that is private); any other item's children take its place.
bool isElement(const QQuickItem *item)
{
    const QObject *attached = accessibleAttached(item);
    return attached != nullptr && !attached->property("ignored").toBool();
}

void collectElements(QQuickItem *item, QList<QQuickItem *> &elements)
{
    for (QQuickItem *child : item->childItems()) {
        if (isElement(child))
            elements.append(child);
        else
            collectElements(child, elements);
    }
}

// A text of the item's Accessible attached object, such as its name.
QString attachedText(const QObject *item, const char *property)
{
    const QObject *attached = accessibleAttached(item);
    return attached ? attached->property(property).toString() : QString();
}

// One item in the tree where Qt Quick would place it: under the nearest element above it, over
// the nearest elements below it.
class ItemElement : public QAccessibleObject
{
public:
    explicit ItemElement(QQuickItem *item) : QAccessibleObject(item) { }

    QQuickItem *item() const { return static_cast<QQuickItem *>(object()); }

    QWindow *window() const override { return item()->window(); }

    QAccessibleInterface *parent() const override
    {
        QQuickWindow *window = item()->window();
        for (QQuickItem *above = item()->parentItem(); above; above = above->parentItem()) {
            if (window && above == window->contentItem())
                return QAccessible::queryAccessibleInterface(window);
            if (isElement(above))
                return QAccessible::queryAccessibleInterface(above);
        }
        return nullptr;
    }

    int childCount() const override { return static_cast<int>(children().size()); }

    QAccessibleInterface *child(int index) const override
    {
        const QList<QQuickItem *> items = children();
        if (index < 0 || index >= items.size())
            return nullptr;
        return QAccessible::queryAccessibleInterface(items.at(index));
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        auto *childItem = child ? qobject_cast<QQuickItem *>(child->object()) : nullptr;
        return childItem ? static_cast<int>(children().indexOf(childItem)) : -1;
    }

    QAccessibleInterface *childAt(int x, int y) const override
    {
        QAccessibleInterface *topmost = nullptr; // the last one drawn
        for (QQuickItem *child : children()) {
            QAccessibleInterface *element = QAccessible::queryAccessibleInterface(child);
            if (element && element->rect().contains(x, y))
                topmost = element;
        }
        return topmost;
    }

    QRect rect() const override
    {
        const QQuickWindow *window = item()->window();
        if (!window || !item()->isVisible())
            return {};
        // The item's own size: a text field's bounding rectangle is that of its text alone.
        const QRectF scene = item()->mapRectToScene(QRectF(QPointF(0, 0), item()->size()));
        return { window->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize() };
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        const QQuickWindow *window = item()->window();
        state.invisible = !window || !window->isVisible() || !item()->isVisible()
            || qFuzzyIsNull(item()->opacity());
        state.disabled = !item()->isEnabled();
        return state;
    }

    QString text(QAccessible::Text type) const override
    {
        switch (type) {
        case QAccessible::Name:
            return attachedText(item(), "name");
        case QAccessible::Description:
            return attachedText(item(), "description");
        default:
            return {};
        }
    }

    void setText(QAccessible::Text /*type*/, const QString & /*text*/) override { }

protected:
    virtual QList<QQuickItem *> children() const
    {
        QList<QQuickItem *> elements;
        collectElements(item(), elements);
        return elements;
    }
};

class CoverElement : public ItemElement
{
public:
    using ItemElement::ItemElement;

    QAccessible::Role role() const override { return QAccessible::Grouping; }

protected:
    QList<QQuickItem *> children() const override
    {
        if (static_cast<const AccessibleCover *>(object())->covered())
            return {};
        return ItemElement::children();
    }
};

// A screen: a pane named by its Accessible.name. Qt Quick makes every page a page tab, of a tab
// list that is not there, whatever role the page is given.
class ScreenElement : public ItemElement
{
public:
    using ItemElement::ItemElement;

    QAccessible::Role role() const override { return QAccessible::Pane; }
};

// A busy indicator, which Qt Quick leaves without a role a screen reader knows: a progress bar
// without a value, named for what it waits on (its Accessible.name), and busy while it runs.
class BusyElement : public ItemElement
{
public:
    using ItemElement::ItemElement;

    QAccessible::Role role() const override { return QAccessible::ProgressBar; }
    QAccessible::State state() const override
    {
        QAccessible::State state = ItemElement::state();
        state.busy = item()->property("running").toBool();
        state.focusable = true;
        state.focused = item()->hasActiveFocus();
        return state;
    }
};

// A text field with its text, or the mask that hides it: the text field's own text, selection
// and caret, read through its properties.
class MaskedTextElement : public ItemElement,
                          public QAccessibleTextInterface,
                          public QAccessibleActionInterface
{
public:
    using ItemElement::ItemElement;

    QAccessible::Role role() const override { return QAccessible::EditableText; }

    QAccessible::State state() const override
    {
        QAccessible::State state = ItemElement::state();
        state.focusable = !state.disabled;
        state.focused = item()->hasActiveFocus();
        state.passwordEdit = masked();
        state.readOnly = item()->property("readOnly").toBool();
        state.editable = !state.readOnly;
        return state;
    }

    // Qt Quick hides the name of a field in password mode; such a field goes by its fieldName.
    // A field's fieldDescription goes over its Accessible.description, which Qt overwrites with
    // the placeholder text whenever that is set.
    QString text(QAccessible::Text type) const override
    {
        if (type == QAccessible::Value)
            return shown();
        if (const QVariant description = item()->property("fieldDescription");
            type == QAccessible::Description && description.isValid())
            return description.toString();
        QString text = ItemElement::text(type);
        if (type == QAccessible::Name && text.isEmpty())
            return item()->property("fieldName").toString();
        return text;
    }

    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        if (type == QAccessible::ActionInterface)
            return static_cast<QAccessibleActionInterface *>(this);
        return ItemElement::interface_cast(type);
    }

    // The text interface, on what the field shows.
    QString text(int startOffset, int endOffset) const override
    {
        return shown().mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(shown().size()); }
    int cursorPosition() const override { return item()->property("cursorPosition").toInt(); }
    void setCursorPosition(int position) override
    {
        item()->setProperty("cursorPosition", position);
    }
    void selection(int selectionIndex, int *startOffset, int *endOffset) const override
    {
        const bool first = selectionIndex == 0 && selectionCount() == 1;
        *startOffset = first ? item()->property("selectionStart").toInt() : 0;
        *endOffset = first ? item()->property("selectionEnd").toInt() : 0;
    }
    int selectionCount() const override
    {
        return item()->property("selectionStart") != item()->property("selectionEnd") ? 1 : 0;
    }
    void addSelection(int startOffset, int endOffset) override
    {
        setSelection(0, startOffset, endOffset);
    }
    void removeSelection(int /*selectionIndex*/) override
    {
        QMetaObject::invokeMethod(item(), "deselect");
    }
    void setSelection(int /*selectionIndex*/, int startOffset, int endOffset) override
    {
        QMetaObject::invokeMethod(item(), "select", Q_ARG(int, startOffset), Q_ARG(int, endOffset));
    }
    QRect characterRect(int offset) const override
    {
        QRectF caret;
        QMetaObject::invokeMethod(item(), "positionToRectangle", Q_RETURN_ARG(QRectF, caret),
                                  Q_ARG(int, offset));
        const QQuickWindow *window = item()->window();
        if (!window)
            return {};
        const QRectF scene = item()->mapRectToScene(caret);
        return { window->mapToGlobal(scene.topLeft().toPoint()), scene.size().toSize() };
    }
    int offsetAtPoint(const QPoint & /*point*/) const override { return -1; }
    void scrollToSubstring(int /*startIndex*/, int /*endIndex*/) override { }
    QString attributes(int /*offset*/, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // The one action: take the focus, as the field's own interface offers.
    QStringList actionNames() const override { return { setFocusAction() }; }
    void doAction(const QString &actionName) override
    {
        if (actionName == setFocusAction())
            item()->forceActiveFocus(Qt::OtherFocusReason);
    }
    QStringList keyBindingsForAction(const QString & /*actionName*/) const override { return {}; }

private:
    bool masked() const { return item()->property("echoMode").toInt() != 0; } // not Normal
    QString shown() const { return item()->property(masked() ? "displayText" : "text").toString(); }
};

QAccessibleInterface *createElement(const QString &className, QObject *object)
{
    if (className == QLatin1String("mensurio::AccessibleCover"))
        return new CoverElement(static_cast<QQuickItem *>(object));
    // Every text field: one may mask its text at any time, also before its first use.
    if (className == QLatin1String("QQuickTextField"))
        return new MaskedTextElement(static_cast<QQuickItem *>(object));
    if (className == QLatin1String("QQuickBusyIndicator"))
        return new BusyElement(static_cast<QQuickItem *>(object));
    // A popup's own item is a page too: it keeps the role its popup gives it, a dialog.
    if (className == QLatin1String("QQuickPage") && !object->inherits("QQuickPopupItem"))
        return new ScreenElement(static_cast<QQuickItem *>(object));
    return nullptr;
}

} // namespace

void installAccessibleElements()
{
    static const bool installed = [] {
        QAccessible::installFactory(createElement);
        return true;
    }();
    Q_UNUSED(installed)
}

} // namespace mensurio
