#pragma once

#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

namespace mensurio {

// Controls that a modal panel covers: while covered, assistive tools see none of them, as
// sighted users reach none of them. Qt Quick has no way to take a subtree out of the
// accessibility tree, and ignoring an item only lifts its children up a level; the cover's own
// accessible interface (see accessible_elements.h) lists no children while covered.
class AccessibleCover : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(bool covered READ covered WRITE setCovered NOTIFY coveredChanged FINAL)

public:
    using QQuickItem::QQuickItem;

    bool covered() const { return m_covered; }
    void setCovered(bool covered);

signals:
    void coveredChanged();

private:
    bool m_covered = false;
};

} // namespace mensurio
