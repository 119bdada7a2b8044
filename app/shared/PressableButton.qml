import QtQuick
import Mensurio.Templates as T

// A button that a keyboard and an assistive tool press just as a click does. Tab gives it the
// focus and the window's ring shows it (MensurioApp); a click does not, so a value field keeps
// the focus while its keys are clicked. Space, Return and Enter press it, and so does a screen
// reader's Press action, all through the one clicked signal.
T.AbstractButton {
    id: button

    // The corner radius of the focus ring, to follow the button's own shape.
    property real focusRingRadius: 0
    // Shown while the pointer rests on the button: what a button that shows only a glyph does.
    property string toolTip: ""

    // As large as its content and padding, or its background when that is larger.
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    focusPolicy: Qt.TabFocus
    Accessible.name: text
    Accessible.onPressAction: button.clicked()
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()
    T.ToolTip.visible: button.toolTip !== "" && pointer.hovered
    T.ToolTip.text: button.toolTip
    T.ToolTip.delay: Theme.toolTipDelay

    // Whatever the platform's hover setting, which turns the control's own off.
    HoverHandler { id: pointer }
}
