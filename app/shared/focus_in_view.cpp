/*
 * Keeps two linked connections, from the flickable to its window and from that window to its focus
 * item. Each focus change inside the content then moves contentY just enough to show the focused
 * item.
 */
#include "focus_in_view.h"

#include <QQuickWindow>
#include <algorithm>

namespace mensurio {

void FocusInView::setFlickable(QQuickItem *flickable)
{
    if (flickable == m_flickable)
        return;
    disconnect(m_windowConnection);
    m_flickable = flickable;
    if (m_flickable)
        m_windowConnection
            = connect(m_flickable, &QQuickItem::windowChanged, this, &FocusInView::followWindow);
    // Called directly too, as a flickable already in a window sends no windowChanged.
    followWindow();
    emit flickableChanged();
}

void FocusInView::followWindow()
{
    disconnect(m_focusConnection);
    if (QQuickWindow *window = m_flickable ? m_flickable->window() : nullptr)
        m_focusConnection = connect(window, &QQuickWindow::activeFocusItemChanged, this,
                                    &FocusInView::bringFocusIntoView);
}

void FocusInView::bringFocusIntoView()
{
    if (!m_flickable || !m_flickable->isVisible())
        return;
    QQuickItem *focused = m_flickable->window()->activeFocusItem();
    const auto *content = m_flickable->property("contentItem").value<QQuickItem *>();
    if (focused == nullptr || content == nullptr || !content->isAncestorOf(focused))
        return;
    // Its ring, drawn just outside it, in view too.
    constexpr qreal margin = 8;
    const QRectF shown = focused->mapRectToItem(m_flickable, focused->boundingRect());
    const qreal height = m_flickable->height();
    qreal contentY = m_flickable->property("contentY").toReal();
    // With height 400, an item from 380 to 420 scrolls by min(28, 372) = 28; one from 100 to 600
    // by min(208, 92) = 92, so its top stays in view.
    if (shown.top() < margin)
        contentY -= margin - shown.top();
    else if (shown.bottom() > height - margin)
        contentY += std::min(shown.bottom() - (height - margin), shown.top() - margin);
    else
        return;
    // Content shorter than the view gives 0, so clamp's upper bound never falls below its lower
    // one.
    const qreal bottom
        = std::max<qreal>(0, m_flickable->property("contentHeight").toReal() - height);
    m_flickable->setProperty("contentY", std::clamp<qreal>(contentY, 0, bottom));
}

} // namespace mensurio
