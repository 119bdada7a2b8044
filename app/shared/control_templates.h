#pragma once

// The controls' templates that the converter screen and its unit picker are built on, as the QML
// module Mensurio.Templates: only these types. Importing QtQuick.Templates registers every one of
// its types, about a hundred in all their versions, before the first frame, which costs half a
// megabyte that the screen never uses. The screens that take the app's style import that module
// when they are first shown, as before; both name the same classes.
//
// The templates' classes are Qt's private API: the module's version is Qt's, so that every
// property that Qt's version of the templates has is there.

#include <QtQml/qqml.h>
#include <QtQuickTemplates2/private/qquickabstractbutton_p.h>
#include <QtQuickTemplates2/private/qquickcontrol_p.h>
#include <QtQuickTemplates2/private/qquickdialog_p.h>
#include <QtQuickTemplates2/private/qquickoverlay_p.h>
#include <QtQuickTemplates2/private/qquickpage_p.h>
#include <QtQuickTemplates2/private/qquickpane_p.h>
#include <QtQuickTemplates2/private/qquickpopup_p.h>
#include <QtQuickTemplates2/private/qquickradiobutton_p.h>
#include <QtQuickTemplates2/private/qquickstackview_p.h>
#include <QtQuickTemplates2/private/qquicktextfield_p.h>
#include <QtQuickTemplates2/private/qquicktooltip_p.h>
#include <QtQuickTemplates2/private/qquicktumbler_p.h>

namespace mensurio::templates {

// The classes that the types below are built on, by their properties only, as Qt's own module of
// the templates declares them: a property of a class that the module does not name is not there.
struct Item
{
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(QQuickItem)
};

struct TextInput
{
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(QQuickTextInput)
};

struct Control
{
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(QQuickControl)
};

struct Pane
{
    Q_GADGET
    QML_ANONYMOUS
    QML_FOREIGN(QQuickPane)
};

struct AbstractButton
{
    Q_GADGET
    QML_FOREIGN(QQuickAbstractButton)
    QML_NAMED_ELEMENT(AbstractButton)
};

struct RadioButton
{
    Q_GADGET
    QML_FOREIGN(QQuickRadioButton)
    QML_NAMED_ELEMENT(RadioButton)
};

struct TextField
{
    Q_GADGET
    QML_FOREIGN(QQuickTextField)
    QML_NAMED_ELEMENT(TextField)
};

struct ToolTip
{
    Q_GADGET
    QML_FOREIGN(QQuickToolTip)
    QML_NAMED_ELEMENT(ToolTip)
    QML_ATTACHED(QQuickToolTipAttached)
};

struct Page
{
    Q_GADGET
    QML_FOREIGN(QQuickPage)
    QML_NAMED_ELEMENT(Page)
};

struct StackView
{
    Q_GADGET
    QML_FOREIGN(QQuickStackView)
    QML_NAMED_ELEMENT(StackView)
    QML_ATTACHED(QQuickStackViewAttached)
};

struct Popup
{
    Q_GADGET
    QML_FOREIGN(QQuickPopup)
    QML_NAMED_ELEMENT(Popup)
};

struct Dialog
{
    Q_GADGET
    QML_FOREIGN(QQuickDialog)
    QML_NAMED_ELEMENT(Dialog)
};

struct Overlay
{
    Q_GADGET
    QML_FOREIGN(QQuickOverlay)
    QML_NAMED_ELEMENT(Overlay)
    QML_ATTACHED(QQuickOverlayAttached)
    QML_UNCREATABLE("The window's overlay is made by the window.")
};

struct Tumbler
{
    Q_GADGET
    QML_FOREIGN(QQuickTumbler)
    QML_NAMED_ELEMENT(Tumbler)
    QML_ATTACHED(QQuickTumblerAttached)
};

} // namespace mensurio::templates
