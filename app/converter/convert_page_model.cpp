/*
 * Translates between QML and the m_state member: getters turn its controllers, unit indices and
 * focus handles into Qt types, and invokables turn user actions into calls on it. Rows are indices
 * into the shown category, so shownControllers() and shownFocus() pick the arrays that most row
 * methods work on. Changes come back through the listeners set in the constructor, which emit
 * changed(). The account part depends on setServices(), which creates the account refresh when
 * there is a cloud service.
 */
#include "convert_page_model.h"

#include "deletion/account_recovery.h"

#include <QClipboard>
#include <QGuiApplication>

namespace mensurio {
namespace {

bool isRow(int row)
{
    return row >= 0 && row < ConvertPageState::rowCount;
}

QString textOf(std::string_view symbol)
{
    return QString::fromUtf8(symbol.data(), static_cast<qsizetype>(symbol.size()));
}

// Every value other than Mass counts as length.
Unit unitOf(ConvertPageModel::Category category)
{
    return category == ConvertPageModel::Mass ? Unit::mass : Unit::length;
}

} // namespace

ConvertPageModel::ConvertPageModel(QObject *parent) : QObject(parent)
{
    // These listeners capture this and are not removed; m_state is a member, so they go when the
    // model does.
    m_state.addListener([this] { emit changed(); });
    // The focus of a row is part of what the screen shows.
    for (auto *handles : { &m_state.massFocus(), &m_state.lengthFocus() }) {
        for (auto &focus : *handles)
            focus.addListener([this] { emit changed(); });
    }
}

ConvertPageModel::Category ConvertPageModel::category() const
{
    return m_state.selectedCategory() == Unit::mass ? Mass : Length;
}

void ConvertPageModel::setCategory(Category category)
{
    if (category == this->category())
        return;
    // This has to come before the category is switched: shownFocus() follows the selection, and
    // afterwards it would clear the handles of the rows about to be shown.
    for (auto &focus : shownFocus())
        focus.setHasFocus(false);
    m_state.setSelectedCategory(unitOf(category));
}

QStringList ConvertPageModel::units() const
{
    QStringList symbols;
    for (const auto symbol : m_state.selectedCategory() == Unit::mass ? massUnits : lengthUnits)
        symbols.append(textOf(symbol));
    return symbols;
}

QStringList ConvertPageModel::texts() const
{
    QStringList result;
    for (const auto &controller : shownControllers())
        result.append(QString::fromStdString(controller.text()));
    return result;
}

QList<int> ConvertPageModel::unitIndices() const
{
    const auto &indices = m_state.selectedCategory() == Unit::mass ? m_state.massUnitIndex()
                                                                   : m_state.lengthUnitIndex();
    return { indices.begin(), indices.end() };
}

int ConvertPageModel::focusedRow() const
{
    const auto &handles = shownFocus();
    for (int row = 0; row < ConvertPageState::rowCount; ++row) {
        if (handles[row].hasFocus())
            return row;
    }
    return -1;
}

int ConvertPageModel::activeRow() const
{
    const auto &controllers = shownControllers();
    for (int row = 0; row < ConvertPageState::rowCount; ++row) {
        // Rows are matched by address, not by text, so two rows with equal texts are told apart,
        // and an active field of the hidden category matches none.
        if (&controllers[row] == m_state.activeController())
            return row;
    }
    return -1;
}

void ConvertPageModel::copyValue(int focusedRow)
{
    // A row outside the range, such as -1, means no field has the keys, and the active row is
    // taken; that may be -1 too.
    const int row = isRow(focusedRow) ? focusedRow : activeRow();
    if (row < 0) {
        emit announcement(QStringLiteral("Nothing to copy: no value here is edited"));
        return;
    }
    const TextFieldController &field = shownControllers()[row];
    QGuiApplication::clipboard()->setText(QString::fromStdString(field.text()));
    emit announcement(QStringLiteral("Copied %1").arg(spokenValue(field)));
}

void ConvertPageModel::keyTapped(const QString &label)
{
    const TextFieldController *active = m_state.activeController();
    if (active == nullptr)
        return;
    // A copy of the text, since the key may change the controller that active points to; comparing
    // the two afterwards tells whether the key had an effect.
    const std::string before = active->text();
    m_state.onButtonTapped(label.toStdString());
    emit announcement(active->text() == before ? QStringLiteral("No change")
                                               : spokenValue(*active));
}

// Finds the field by its address in both categories, because the active field may belong to the
// hidden one. The argument must therefore be a reference to a controller inside m_state: a copy
// would match no row and be spoken without its unit. With the text "12.5" in a mass row whose
// index points to "kg", the result is "12.5 kg".
QString ConvertPageModel::spokenValue(const TextFieldController &field) const
{
    for (const bool mass : { true, false }) {
        const auto &controllers = mass ? m_state.massControllers() : m_state.lengthControllers();
        const auto &indices = mass ? m_state.massUnitIndex() : m_state.lengthUnitIndex();
        for (int row = 0; row < ConvertPageState::rowCount; ++row) {
            if (&controllers[row] == &field) {
                const auto symbol = (mass ? massUnits : lengthUnits)[indices[row]];
                return QStringLiteral("%1 %2").arg(QString::fromStdString(field.text()),
                                                   textOf(symbol));
            }
        }
    }
    return QString::fromStdString(field.text());
}

void ConvertPageModel::unitChanged(int unitIndex, Category category, int row)
{
    // The units come from the category the caller passes, not from the selected one, so the index
    // is read against the list the picker was opened on.
    m_state.handleUnitChanged(unitIndex, category == Mass ? massUnits : lengthUnits, row);
}

void ConvertPageModel::setFieldFocus(int row, bool hasFocus)
{
    if (isRow(row))
        shownFocus()[row].setHasFocus(hasFocus);
}

void ConvertPageModel::pressField(int row)
{
    // activate() and the unit lookup below index by row without a check of their own, so a row
    // outside the range stops here.
    if (!isRow(row))
        return;
    activate(row);
    const auto symbol
        = (m_state.selectedCategory() == Unit::mass ? massUnits
                                                    : lengthUnits)[unitIndices().at(row)];
    emit announcement(QStringLiteral("The keypad edits %1").arg(textOf(symbol)));
}

void ConvertPageModel::clickField(int row)
{
    if (isRow(row))
        activate(row);
}

// The caller must have checked row with isRow().
void ConvertPageModel::activate(int row)
{
    // The field may have the focus already; gaining it anew makes it the active one.
    shownFocus()[row].setHasFocus(false);
    shownFocus()[row].setHasFocus(true);
}

void ConvertPageModel::setSelection(int row, int start, int end)
{
    if (!isRow(row))
        return;
    auto &controller = shownControllers()[row];
    TextFieldValue value = controller.value();
    // Selecting backwards from 5 to 2 is stored as start 2, end 5; the rest of the value, its text
    // included, is put back as it was read.
    value.selection = { std::min(start, end), std::max(start, end) };
    controller.setValue(std::move(value));
}

void ConvertPageModel::signOut()
{
    // With cloud services the refresh object carries out the sign-out; without them there is only
    // the login held in m_state to clear.
    if (m_accountRefresh != nullptr)
        m_accountRefresh->signOut();
    else
        m_state.clearLogin();
    emit announcement(QStringLiteral("Signed out"));
}

void ConvertPageModel::showSignedIn(const QString &userEmail)
{
    m_state.setSignedIn(userEmail.toStdString());
    emit announcement(QStringLiteral("Signed in as %1").arg(userEmail));
}

void ConvertPageModel::showAccountDeleted(const QString &message)
{
    m_state.clearLogin();
    emit transientMessage(message);
}

void ConvertPageModel::setServices(AccountServices *services)
{
    // Handed once, as the screen is made.
    if (m_services != nullptr || services == nullptr)
        return;
    m_services = services;
    // Without a cloud service m_accountRefresh stays null, which signOut() and setWindow() check
    // for.
    if (CloudServices *cloud = services->cloud()) {
        m_accountRefresh = new AccountRefresh(m_state, *cloud, this);
        // QML may set window and services in either order: a window set earlier is passed on here,
        // a later one by setWindow().
        m_accountRefresh->setWindow(m_window);
    }
    if (AccountRecovery *recovery = services->recovery()) {
        // Both connections have this model as receiver, so Qt drops them when it is destroyed,
        // even if the recovery object lives on.
        connect(recovery, &AccountRecovery::accountDeleted, this,
                &ConvertPageModel::showAccountDeleted);
        connect(recovery, &AccountRecovery::deletionNeedsPassword, this,
                &ConvertPageModel::deletionNeedsPassword);
    }
    emit servicesChanged();
}

void ConvertPageModel::setWindow(QQuickWindow *window)
{
    if (window == m_window)
        return;
    m_window = window;
    if (m_accountRefresh != nullptr)
        m_accountRefresh->setWindow(window);
    emit windowChanged();
}

// The reference belongs to the category selected at the time of the call; after a switch it still
// points to the rows now hidden, so ask again.
ConvertPageState::Controllers &ConvertPageModel::shownControllers()
{
    return m_state.selectedCategory() == Unit::mass ? m_state.massControllers()
                                                    : m_state.lengthControllers();
}

const ConvertPageState::Controllers &ConvertPageModel::shownControllers() const
{
    return m_state.selectedCategory() == Unit::mass ? m_state.massControllers()
                                                    : m_state.lengthControllers();
}

ConvertPageState::FocusHandles &ConvertPageModel::shownFocus()
{
    return m_state.selectedCategory() == Unit::mass ? m_state.massFocus() : m_state.lengthFocus();
}

const ConvertPageState::FocusHandles &ConvertPageModel::shownFocus() const
{
    return m_state.selectedCategory() == Unit::mass ? m_state.massFocus() : m_state.lengthFocus();
}

} // namespace mensurio
