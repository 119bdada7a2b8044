#pragma once

#include "accounts/account_refresh.h"
#include "core/convert_page_state.h"
#include "shell/account_services.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace mensurio {

// The converter screen's state as QML sees it: a thin face over ConvertPageState, which holds
// every value. Each operation of the state ends in one changed() signal, on which the screen
// rebuilds; the rows and the keypad report the user's actions through the invokables.
class ConvertPageModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(Category category READ category WRITE setCategory NOTIFY changed FINAL)
    Q_PROPERTY(QStringList units READ units NOTIFY changed FINAL)
    Q_PROPERTY(QStringList texts READ texts NOTIFY changed FINAL)
    Q_PROPERTY(QList<int> unitIndices READ unitIndices NOTIFY changed FINAL)
    Q_PROPERTY(int focusedRow READ focusedRow NOTIFY changed FINAL)
    Q_PROPERTY(int activeRow READ activeRow NOTIFY changed FINAL)
    Q_PROPERTY(bool isLogin READ isLogin NOTIFY changed FINAL)
    Q_PROPERTY(QString userEmail READ userEmail NOTIFY changed FINAL)
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged FINAL)
    // The account services the drawer shows and acts on; set once, by the screen, as the model is
    // made. Without them the converter stays signed out.
    Q_PROPERTY(mensurio::AccountServices *services READ services WRITE setServices NOTIFY
                   servicesChanged FINAL)

public:
    enum Category { Mass, Length };
    Q_ENUM(Category)

    explicit ConvertPageModel(QObject *parent = nullptr);

    Category category() const;
    // Shows the other category's rows. The field that had the focus lets it go; the active
    // field stays what it was until a shown field gains the focus.
    void setCategory(Category category);
    // The unit symbols, texts and unit indices of the shown category's rows.
    QStringList units() const;
    QStringList texts() const;
    QList<int> unitIndices() const;
    // The shown row whose field has the focus, or -1.
    int focusedRow() const;
    // The shown row whose field the keypad edits, or -1 (the active field is in the other
    // category, or there is none yet).
    int activeRow() const;
    bool isLogin() const { return m_state.isLogin(); }
    QString userEmail() const { return QString::fromStdString(m_state.userEmail()); }

    // A keypad key's label: "0" to "9", ".", "⌫" or "↺". Says the edited row's new value.
    Q_INVOKABLE void keyTapped(const QString &label);
    // A row's unit picker, opened on the category's units, centred the unit at unitIndex.
    Q_INVOKABLE void unitChanged(int unitIndex, mensurio::ConvertPageModel::Category category,
                                 int row);
    // A shown row's field gained or lost the focus.
    Q_INVOKABLE void setFieldFocus(int row, bool hasFocus);
    // A shown row's field pressed by the keyboard (Space, Return) or a screen reader: it becomes
    // the one the keypad edits, as a click on it does, and that is said.
    Q_INVOKABLE void pressField(int row);
    // A click on a shown row's field: it becomes the one the keypad edits, as it gains the focus
    // anew; nothing is said (the click shows it).
    Q_INVOKABLE void clickField(int row);
    // Ctrl+C: the value of the shown row whose field has the keys, or else of the row the keypad
    // edits when it is shown, as shown, to the clipboard, and what was copied is said.
    Q_INVOKABLE void copyValue(int focusedRow);
    // The user selected text in a shown row's field (start == end: a caret only).
    Q_INVOKABLE void setSelection(int row, int start, int end);
    // "Sign Out" in the drawer; it is said.
    Q_INVOKABLE void signOut();
    // A new converter screen that a sign-in or sign-up put in place starts signed in, with the
    // address of the document that action has just read or written, and says so.
    Q_INVOKABLE void showSignedIn(const QString &userEmail);
    // The account has been deleted, and its session ended with it: the drawer shows the
    // converter signed out, and the screen says what happened.
    Q_INVOKABLE void showAccountDeleted(const QString &message);

    // The screen's window, whose frames the account refresh waits for.
    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);
    AccountServices *services() const { return m_services; }
    void setServices(AccountServices *services);
    // Keeps the drawer up to date with the signed-in user; null without cloud services.
    AccountRefresh *accountRefresh() const { return m_accountRefresh; }

    ConvertPageState &state() { return m_state; }

signals:
    void changed();
    void windowChanged();
    void servicesChanged();
    // A message for the bottom of the screen, shown for a few seconds.
    void transientMessage(const QString &text);
    // Words for screen readers alone, such as a key's result: nothing is drawn.
    void announcement(const QString &text);
    // A deletion of an account under way when the app stopped can go on only with the password:
    // the screen on top asks for it.
    void deletionNeedsPassword();

private:
    // "12.5 kg": a field's value with its row's unit, whichever category it is in.
    QString spokenValue(const TextFieldController &field) const;
    void activate(int row);

    ConvertPageState::Controllers &shownControllers();
    const ConvertPageState::Controllers &shownControllers() const;
    ConvertPageState::FocusHandles &shownFocus();
    const ConvertPageState::FocusHandles &shownFocus() const;

    ConvertPageState m_state;
    QPointer<QQuickWindow> m_window;
    AccountServices *m_services = nullptr;
    AccountRefresh *m_accountRefresh = nullptr; // a child
};

} // namespace mensurio
