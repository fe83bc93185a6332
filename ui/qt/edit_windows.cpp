/*
 * Implements the edit windows of the small controls on Qt widgets. The factory at the end answers
 * each request with one of three classes, which keep a guarded pointer to their widget and fetch
 * it through Widget(), so that a call after the view has taken the widget along works on a fresh
 * one. ShowAt moves the widget under the view's widget, places it and gives it the focus; Hide
 * detaches it again. A KeyFocusFilter carries keys and focus changes to the owner, which is held
 * as a bare pointer and must outlive the window object.
 */
#include "ui/qt/edit_windows.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDateTime>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "ui/controls/edit_base.h"
#include "ui/graphics/font.h"
#include "ui/qt/paint_values.h"
#include "ui/qt/view_host_widget.h"
#include "ui/view/view.h"
#include "ui/view/view_plane.h"
#include "ui/view/window_view.h"

namespace {

constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 100;

QString ToQString(const std::u16string& text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

std::u16string FromQString(const QString& text) {
    return text.toStdU16String();
}

// Hands key-down to the owner before the widget sees it, and focus changes to callbacks.
// Focus leaving for the widget's own pop-up (a combo's list, a date's calendar) is not leaving.
class KeyFocusFilter : public QObject {
public:
    // The filter is a child of the widget it watches, so it goes when the widget goes and needs no
    // deleting of its own.
    KeyFocusFilter(QObject* parent, IQLEditOwner* owner) : QObject(parent), m_owner(owner) {}

    // Both focus callbacks may be left empty; that change is then not reported.
    std::function<void()> focusIn;
    std::function<void()> focusOut;
    std::function<bool(int32_t key)> afterKey;  // keys the owner left alone
    // The window of the pop-up, for widgets that have one to watch. The guarded pointer turns null
    // when that window is deleted.
    QPointer<QWidget> popupOwner;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
            case QEvent::KeyPress: {
                auto* key = static_cast<QKeyEvent*>(event);
                const int32_t vk = hmp::qt::VirtualKeyOf(key->key());
                // A key without a virtual key code (0) goes straight to the widget. Returning true
                // swallows the key, so the widget never sees what the owner has handled.
                if (vk != 0 && m_owner->OnKeyDown(hmp::qt::ModifierFlags(key->modifiers()), vk)) {
                    return true;
                }
                if (vk != 0 && afterKey && afterKey(vk)) {
                    return true;
                }
                break;
            }
            case QEvent::FocusIn:
                if (focusIn) {
                    focusIn();
                }
                break;
            case QEvent::FocusOut: {
                auto* focus = static_cast<QFocusEvent*>(event);
                if (focus->reason() == Qt::PopupFocusReason) {
                    break;
                }
                QWidget* now = QApplication::focusWidget();
                // The focus counts as still inside when it has gone to the pop-up's window or to
                // one of its children.
                if (now != nullptr && popupOwner != nullptr &&
                    (now == popupOwner || popupOwner->isAncestorOf(now))) {
                    break;
                }
                if (focusOut) {
                    focusOut();
                }
                break;
            }
            default:
                break;
        }
        // Focus events are only observed: the widget must still get them to draw its caret and
        // update its state.
        return false;
    }

private:
    IQLEditOwner* m_owner;
};

// Picks a parent in falling order: the view's widget, the parent the widget already has, the
// active window. The result is null when the application has no active window either.
QWidget* ParentFor(IZRViewController* view, QWidget* current) {
    if (view != nullptr) {
        if (QWidget* w = QLWidgetOfView(view)) {
            return w;
        }
    }
    if (current != nullptr) {
        return current;
    }
    return QApplication::activeWindow();
}

void Reparent(QWidget* widget, QWidget* parent) {
    // setParent hides a widget, so an unchanged parent is left alone, and callers show the widget
    // only after this. A null parent means that none was found and keeps the present one.
    if (widget != nullptr && parent != nullptr && widget->parentWidget() != parent) {
        widget->setParent(parent);
    }
}

void ApplyFont(QWidget* widget, const CKVFont& font) {
    // A font that was not created leaves the widget with the font it has.
    if (widget != nullptr && font.IsCreated()) {
        widget->setFont(hmp::ui::CreateQtFont(font, widget->logicalDpiY()));
    }
}

void ShowFocused(QWidget* widget, const QLPlacement& p) {
    widget->setGeometry(p.x, p.y, p.width, p.height);
    widget->show();
    widget->setEnabled(true);
    widget->raise();
    // The focus comes last, because a hidden or disabled widget cannot take it at once.
    widget->setFocus(Qt::OtherFocusReason);
}

// Takes the widget out of the view without deleting it: as it has no parent any more, it outlives
// the view's widget and keeps its contents until the next ShowAt. From here on only the window
// object's destructor deletes it.
void Park(QWidget* widget) {
    if (widget != nullptr) {
        widget->hide();
        widget->setParent(nullptr);
    }
}

}  // namespace

QWidget* QLWidgetOfView(IZRViewController* view) {
    // Walk the hosts up to the window bridge; its plane is the host widget.
    IZRViewController* current = view;
    // The limit of 32 steps ends the walk even if the hosts form a ring; a view that is its own
    // host ends it below.
    for (int depth = 0; current != nullptr && depth < 32; ++depth) {
        if (auto* bridge = dynamic_cast<CWZRView*>(current)) {
            if (auto* area = dynamic_cast<QAbstractScrollArea*>(bridge->GetPlane())) {
                // Children of a scroll area belong in its viewport, where the contents are drawn,
                // and not in the frame around it.
                return area->viewport();
            }
            return dynamic_cast<QWidget*>(bridge->GetPlane());
        }
        auto* asView = dynamic_cast<CZRView*>(current);
        if (asView == nullptr || asView->GetHost() == current) {
            break;
        }
        current = asView->GetHost();
    }
    return nullptr;
}

QDate QLDateFromOle(double oleDate) {
    // NaN, infinities and day numbers beyond three million fall back to day 0 before the cast to
    // an integer, which is undefined for values that do not fit. The limit leaves room for the
    // last day of year 9999, number 2958465.
    if (!std::isfinite(oleDate) || std::fabs(oleDate) > 3.0e6) {
        return QDate(1899, 12, 30);
    }
    // The time of day is dropped: 45000.75 gives day 45000, which is 15 March 2023.
    return QDate(1899, 12, 30).addDays(static_cast<qint64>(std::floor(oleDate)));
}

// Gives whole days, so a value taken through both functions loses its fraction. An invalid date
// gives 0, since daysTo returns 0 for it.
double QLOleFromDate(const QDate& date) {
    return static_cast<double>(QDate(1899, 12, 30).daysTo(date));
}

// ---- CQLSpinBut ----

CQLSpinBut::CQLSpinBut(QWidget* parent) : QWidget(parent) {
    // A click on the arrows must not take the focus from the line edit, or the owner would be told
    // that editing had ended.
    setFocusPolicy(Qt::NoFocus);
    // Qt no longer clears the background with this attribute, so paintEvent has to cover the whole
    // rectangle, as its first fill does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_repeat.setSingleShot(false);
    QObject::connect(&m_repeat, &QTimer::timeout, this, [this] { Repeat(); });
}

CQLSpinBut::~CQLSpinBut() = default;

void CQLSpinBut::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPalette& pal = palette();
    const int w = width();
    const int h = height();
    const int half = h / 2;
    painter.fillRect(rect(), pal.button());
    // Two raised halves; the pressed one sunken.
    for (int part = 1; part <= 2; ++part) {
        // With an odd height the lower half gets the extra row: 21 pixels split into 10 and 11.
        const QRect r = part == 1 ? QRect(0, 0, w, half) : QRect(0, half, w, h - half);
        const bool sunk = m_pressedHalf == part;
        painter.setPen(sunk ? pal.dark().color() : pal.light().color());
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(sunk ? pal.light().color() : pal.dark().color());
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
        // QRect::center gives whole pixels; the half moves the point to the middle of that pixel.
        // In a 15 pixel wide button the centre is 7.5 and the arrow runs from 4.5 to 10.5.
        const double cx = r.center().x() + 0.5;
        const double cy = r.center().y() + 0.5;
        QPainterPath arrow;
        if (part == 1) {
            arrow.moveTo(cx - 3, cy + 1.5);
            arrow.lineTo(cx + 3, cy + 1.5);
            arrow.lineTo(cx, cy - 1.5);
        } else {
            arrow.moveTo(cx - 3, cy - 1.5);
            arrow.lineTo(cx + 3, cy - 1.5);
            arrow.lineTo(cx, cy + 1.5);
        }
        arrow.closeSubpath();
        painter.fillPath(arrow, isEnabled() ? pal.buttonText() : pal.mid());
    }
}

void CQLSpinBut::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        return;
    }
    m_up = event->position().y() < height() / 2.0;
    m_pressedHalf = m_up ? 1 : 2;
    m_pressedAt = QDateTime::currentMSecsSinceEpoch();
    update();
    // The first step happens at once, before the timer is started, so a short click spins exactly
    // once.
    if (m_spin) {
        m_spin(m_up);
    }
    // Starting with the delay also sets back the shorter interval that Repeat left from an earlier
    // press.
    m_repeat.start(kRepeatDelayMs);
}

void CQLSpinBut::mouseReleaseEvent(QMouseEvent* event) {
    m_repeat.stop();
    m_pressedHalf = 0;
    update();
}

// Runs at each timer tick while the button is held. The first tick comes after 400 ms and switches
// to 100 ms, so the ticks at about 400 to 900 ms make one step each, and from 1000 ms on each
// makes ten.
void CQLSpinBut::Repeat() {
    m_repeat.setInterval(kRepeatIntervalMs);
    if (!m_spin) {
        return;
    }
    const int steps = StepsAfter(QDateTime::currentMSecsSinceEpoch() - m_pressedAt);
    for (int i = 0; i < steps; ++i) {
        m_spin(m_up);
    }
}

// ---- CQLEdit ----

CQLEdit::CQLEdit(IQLEditOwner* owner, IQLSpinEditOwner* spinOwner, IZRViewController* view,
                 bool border, bool spinButton, bool readOnly)
    : m_owner(owner),
      m_spinOwner(spinOwner),
      m_border(border),
      m_wantsButton(spinButton),
      m_readOnly(readOnly) {
    MakeWidget(ParentFor(view, nullptr));
}

CQLEdit::CQLEdit(IQLEditOwner* owner, IQLSpinEditOwner* spinOwner, QWidget* parent, bool spinButton)
    : m_owner(owner),
      m_spinOwner(spinOwner),
      m_border(true),
      m_wantsButton(spinButton),
      m_readOnly(false) {
    // MakeWidget leaves the widgets hidden. A dialog form has no ShowAt to wait for, so they are
    // shown here and appear together with their parent.
    MakeWidget(parent);
    m_edit->show();
    if (m_button != nullptr) {
        m_button->show();
    }
}

CQLEdit::~CQLEdit() {
    // The guarded pointer is null if a parent has already deleted the widget, and deleting null
    // does nothing. A button attached from a dialog is left to that dialog.
    delete m_edit.data();
    if (m_ownsButton) {
        delete m_button.data();
    }
}

void CQLEdit::MakeWidget(QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->hide();
    edit->setFrame(m_border);
    edit->setReadOnly(m_readOnly);
    auto* filter = new KeyFocusFilter(edit, m_owner);
    // The callbacks capture the owner pointers and not this object, so they depend on the owners'
    // lifetime alone.
    IQLSpinEditOwner* spinOwner = m_spinOwner;
    if (spinOwner != nullptr) {
        filter->focusIn = [spinOwner] { spinOwner->Refresh(); };
        // Up and Down reach this only when the owner's OnKeyDown has left them alone. They spin
        // the value and are swallowed; other keys go on to the line edit.
        filter->afterKey = [spinOwner](int32_t key) {
            if (key == kVkUp || key == kVkDown) {
                spinOwner->Spin(key == kVkUp);
                return true;
            }
            return false;
        };
    } else {
        filter->focusIn = [owner = m_owner] { owner->OnSetFocus(); };
    }
    filter->focusOut = [owner = m_owner] { owner->OnKillFocus(); };
    edit->installEventFilter(filter);
    m_filter = filter;
    m_edit = edit;
    // A button that is still there, own or attached, is kept when only the line edit has to be
    // made again.
    if (spinOwner != nullptr && m_wantsButton && m_button == nullptr) {
        auto* button = new CQLSpinBut(parent);
        button->hide();
        button->SetSpinHandler([spinOwner](bool up) { spinOwner->Spin(up); });
        m_button = button;
        m_ownsButton = true;
    }
}

// A widget made anew has only its frame and read-only state restored. Text, font and selection
// have to be set again by the caller.
QLineEdit* CQLEdit::Widget() {
    if (m_edit == nullptr) {
        MakeWidget(QApplication::activeWindow());
    }
    return m_edit.data();
}

// Replaces the present button, deleting it if it was made here. The new one stays the caller's: it
// gets the spin handler and follows Enable, but is not placed, shown, hidden or deleted by this
// object. Null just drops the present button.
void CQLEdit::AttachSpinButton(CQLSpinBut* button) {
    if (m_ownsButton) {
        delete m_button.data();
    }
    m_button = button;
    m_ownsButton = false;
    if (button != nullptr && m_spinOwner != nullptr) {
        button->SetSpinHandler([spinOwner = m_spinOwner](bool up) { spinOwner->Spin(up); });
    }
}

void CQLEdit::Enable(bool on) {
    Widget()->setEnabled(on);
    if (m_button != nullptr) {
        m_button->setEnabled(on);
    }
}

void CQLEdit::SetText(const std::u16string& text) {
    Widget()->setText(ToQString(text));
}

std::u16string CQLEdit::GetText() const {
    // Does not make a widget just to read it: once the widget is gone the text is empty.
    return m_edit != nullptr ? FromQString(m_edit->text()) : std::u16string();
}

void CQLEdit::Place(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    QLPlacement button;
    // Ownership alone does not tell that there is a button, since the flag starts as true. An
    // attached button takes no room from the edit, as its dialog lays it out.
    const bool withButton = m_button != nullptr && m_ownsButton;
    const QLPlacement p = QLPlaceSpinEdit(left, top, right, bottom, withButton, &button);
    Widget()->setGeometry(p.x, p.y, p.width, p.height);
    if (withButton) {
        m_button->setGeometry(button.x, button.y, button.width, button.height);
    }
}

void CQLEdit::ShowAt(int32_t left, int32_t top, int32_t right, int32_t bottom,
                     IZRViewController* view) {
    // Fetching the widget comes first, because making it anew may also make the button that is
    // asked about below.
    QLineEdit* edit = Widget();
    QWidget* parent = ParentFor(view, edit->parentWidget());
    Reparent(edit, parent);
    const bool withButton = m_button != nullptr && m_ownsButton;
    if (withButton) {
        // The button needs the same parent as the edit, since both rectangles are given in that
        // parent's coordinates.
        Reparent(m_button, parent);
    }
    Place(left, top, right, bottom);
    if (withButton) {
        m_button->show();
        m_button->setEnabled(true);
        m_button->raise();
    }
    QLPlacement ignored;
    // The edit is shown last and ends up with the focus. Its rectangle is the one Place has just
    // used; the button's is not needed again.
    ShowFocused(edit, QLPlaceSpinEdit(left, top, right, bottom, withButton, &ignored));
}

void CQLEdit::Hide() {
    if (m_ownsButton) {
        Park(m_button);
    }
    // Hiding a widget that has the focus makes Qt move the focus on, so the owner's OnKillFocus
    // can run during this call.
    Park(m_edit);
}

void CQLEdit::Move(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Place(left, top, right, bottom);
}

void CQLEdit::ClickAt(int32_t x, int32_t y) {
    QLineEdit* edit = Widget();
    // The point is in the parent's coordinates and is made relative to the edit: with the edit at
    // (100, 40), a click at (112, 50) becomes (12, 10).
    edit->setCursorPosition(edit->cursorPositionAt(QPoint(x, y) - edit->pos()));
}

void CQLEdit::SetSel(int32_t start, int32_t end) {
    QLineEdit* edit = Widget();
    const int size = static_cast<int>(edit->text().size());
    const int a = std::clamp(start, 0, size);
    // A negative end means the end of the text, so (0, -1) selects everything. Other values are
    // clamped: in a text of 5 characters (2, 9) selects from 2 to 5.
    const int b = end < 0 ? size : std::clamp(end, 0, size);
    if (a == b) {
        edit->setCursorPosition(a);
    } else {
        // An end before the start gives a negative length, which Qt takes as a selection running
        // backwards: (4, 2) leaves the caret at 2.
        edit->setSelection(a, b - a);
    }
}

void CQLEdit::SetFont(const CKVFont& font) {
    ApplyFont(Widget(), font);
}

// ---- CQLComboEdit ----

CQLComboEdit::CQLComboEdit(IQLEditOwner* owner, IZRViewController* view, bool border, bool disabled,
                           int32_t kind)
    : m_owner(owner), m_disabled(disabled), m_kind(kind) {
    MakeWidget();
    // The combo starts under the active window and moves to the view's widget if there is one.
    Reparent(m_combo, ParentFor(view, nullptr));
}

CQLComboEdit::~CQLComboEdit() {
    delete m_combo.data();
}

void CQLComboEdit::MakeWidget() {
    auto* combo = new QComboBox(QApplication::activeWindow());
    combo->hide();
    combo->setEditable(m_kind == kQLComboCost);
    // Text typed into a cost field must not become a new entry of the list when Enter is pressed.
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setEnabled(!m_disabled);
    auto* filter = new KeyFocusFilter(combo, m_owner);
    filter->focusIn = [owner = m_owner] { owner->OnSetFocus(); };
    filter->focusOut = [owner = m_owner] { owner->OnKillFocus(); };
    filter->popupOwner = combo->view() != nullptr ? combo->view()->window() : nullptr;
    combo->installEventFilter(filter);
    if (QLineEdit* line = combo->lineEdit()) {
        // Keys and focus changes are caught whether the combo or its inner line edit receives
        // them. A plain list has no line edit.
        line->installEventFilter(filter);
        // textEdited reports only the user's typing and not text set by the program, so m_typed
        // still holds the amount after the combo has put a chosen item's text in the field.
        QObject::connect(line, &QLineEdit::textEdited, combo,
                         [this](const QString& text) { m_typed = text; });
    }
    // activated comes only from a choice by the user, so selecting an item from code does not
    // start the rewriting of the text.
    QObject::connect(combo, &QComboBox::activated, combo, [this](int index) { OnChosen(index); });
    m_combo = combo;
}

QComboBox* CQLComboEdit::Widget() {
    if (m_combo == nullptr) {
        MakeWidget();
    }
    return m_combo.data();
}

// A rate unit was chosen: the amount typed before the choice is written back with the unit's
// texts around it, once the combo has finished putting the item's own text in the field.
void CQLComboEdit::OnChosen(int index) {
    if (m_kind != kQLComboCost || index < 0) {
        return;
    }
    QComboBox* combo = Widget();
    // The amount is taken from m_typed, because the field itself may already show the chosen
    // item's text.
    m_pendingNumber = hmp::ui::CostComboAmount(FromQString(m_typed));
    m_rememberedData = combo->itemData(index).toInt();
    m_pending = true;
    // A zero timer runs when control is back in the event loop. With the combo as its context the
    // call is dropped if the combo is deleted first.
    QTimer::singleShot(0, combo, [this] {
        // After two choices in quick succession the first call writes the latest amount and unit,
        // and the second finds nothing pending.
        if (!m_pending || m_combo == nullptr) {
            return;
        }
        m_pending = false;
        const int current = m_combo->currentIndex();
        // The list may have been emptied since the choice, which leaves no current item to take
        // the texts from.
        if (current < 0) {
            return;
        }
        const QString text = ToQString(hmp::ui::CostComboText(
            FromQString(m_combo->itemText(current)), m_prefixLength, m_pendingNumber));
        m_combo->setEditText(text);
        // Setting the text does not emit textEdited, so m_typed is updated by hand; the next
        // choice of a unit reads its amount from here.
        m_typed = text;
    });
}

int32_t CQLComboEdit::AddItem(int32_t data, const std::u16string& text) {
    QComboBox* combo = Widget();
    // The first item added to an empty combo becomes the current one and its text replaces the
    // field's. In a cost field the text from before is put back, so filling the list does not lose
    // the amount.
    const QString typed = combo->currentText();
    combo->addItem(ToQString(text), QVariant(data));
    if (m_kind == kQLComboCost) {
        combo->setEditText(typed);
    }
    return combo->count() - 1;
}

void CQLComboEdit::InsertItem(int32_t index, int32_t data, const std::u16string& text) {
    QComboBox* combo = Widget();
    const QString typed = combo->currentText();
    // A negative index appends the item at the end.
    combo->insertItem(index < 0 ? combo->count() : index, ToQString(text), QVariant(data));
    if (m_kind == kQLComboCost) {
        combo->setEditText(typed);
    }
}

void CQLComboEdit::ResetContent() {
    QComboBox* combo = Widget();
    const QString typed = combo->currentText();
    // clear() empties the edit field as well, hence the text saved before and restored after for a
    // cost field.
    combo->clear();
    if (m_kind == kQLComboCost) {
        combo->setEditText(typed);
    }
}

void CQLComboEdit::ShowAt(int32_t left, int32_t top, int32_t right, int32_t bottom,
                          IZRViewController* view) {
    QComboBox* combo = Widget();
    Reparent(combo, ParentFor(view, combo->parentWidget()));
    ShowFocused(combo, QLPlaceCombo(left, top, right, bottom));
}

void CQLComboEdit::Hide() {
    Park(m_combo);
}

void CQLComboEdit::Move(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const QLPlacement p = QLPlaceCombo(left, top, right, bottom);
    Widget()->setGeometry(p.x, p.y, p.width, p.height);
}

void CQLComboEdit::SetFont(const CKVFont& font) {
    ApplyFont(Widget(), font);
}

void CQLComboEdit::SelectByData(int32_t data) {
    QComboBox* combo = Widget();
    const int index = combo->findData(QVariant(data));
    // With no such item both the selection and the remembered unit stay as they were.
    if (index < 0) {
        return;
    }
    combo->setCurrentIndex(index);
    m_rememberedData = data;
}

int32_t CQLComboEdit::GetSelectedData() const {
    if (m_combo != nullptr && m_combo->currentIndex() >= 0) {
        return m_combo->itemData(m_combo->currentIndex()).toInt();
    }
    // A cost field can have no current item, for example after ResetContent; it then answers with
    // the unit last chosen or selected, which is -1 until there has been one. Other kinds answer
    // -1.
    return m_kind == kQLComboCost ? m_rememberedData : -1;
}

void CQLComboEdit::SetTextCaretAtEnd(const std::u16string& text) {
    QComboBox* combo = Widget();
    if (!combo->isEditable()) {
        return;
    }
    const QString qtext = ToQString(text);
    combo->setEditText(qtext);
    combo->lineEdit()->setCursorPosition(static_cast<int>(qtext.size()));
    // Keeps m_typed in step with the field, so that a unit chosen next works on this text.
    m_typed = qtext;
}

void CQLComboEdit::SetTextSelected(const std::u16string& text) {
    QComboBox* combo = Widget();
    const QString qtext = ToQString(text);
    if (combo->isEditable()) {
        combo->setEditText(qtext);
        combo->lineEdit()->selectAll();
        m_typed = qtext;
    } else {
        // A plain list can only show its own items: the one with exactly this text is selected,
        // and an unknown text changes nothing.
        const int index = combo->findText(qtext);
        if (index >= 0) {
            combo->setCurrentIndex(index);
        }
    }
}

std::u16string CQLComboEdit::GetText() const {
    return m_combo != nullptr ? FromQString(m_combo->currentText()) : std::u16string();
}

// ---- CQLDateTimeCtrl ----

CQLDateTimeCtrl::CQLDateTimeCtrl(IQLEditOwner* owner, IZRViewController* view, bool border)
    : m_owner(owner) {
    MakeWidget();
    Reparent(m_date, ParentFor(view, nullptr));
}

CQLDateTimeCtrl::~CQLDateTimeCtrl() {
    delete m_date.data();
}

void CQLDateTimeCtrl::MakeWidget() {
    auto* date = new QDateEdit(QApplication::activeWindow());
    date->hide();
    date->setCalendarPopup(true);
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // Qt holds the date within these limits, so GetDate answers between day -657434 and day
    // 2958465 while the widget exists.
    date->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
    // The date editor reports only gaining the focus: leaving it stores nothing.
    auto* filter = new KeyFocusFilter(date, m_owner);
    filter->focusIn = [owner = m_owner] { owner->OnSetFocus(); };
    date->installEventFilter(filter);
    m_date = date;
}

QDateEdit* CQLDateTimeCtrl::Widget() {
    if (m_date == nullptr) {
        MakeWidget();
    }
    return m_date.data();
}

void CQLDateTimeCtrl::SetDate(double oleDate) {
    Widget()->setDate(QLDateFromOle(oleDate));
}

double CQLDateTimeCtrl::GetDate() const {
    // Without a widget the answer is 0.0, the same number as for 30 December 1899.
    return m_date != nullptr ? QLOleFromDate(m_date->date()) : 0.0;
}

void CQLDateTimeCtrl::ShowAt(int32_t left, int32_t top, int32_t right, int32_t bottom,
                             IZRViewController* view) {
    QDateEdit* date = Widget();
    // As in the other windows, the parent is settled before the widget is placed and shown, since
    // a change of parent would hide it again.
    Reparent(date, ParentFor(view, date->parentWidget()));
    ShowFocused(date, QLPlaceDateTime(left, top, right, bottom));
}

void CQLDateTimeCtrl::Hide() {
    Park(m_date);
}

void CQLDateTimeCtrl::Move(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    // Only the rectangle changes; parent, visibility and focus stay as they are.
    const QLPlacement p = QLPlaceDateTime(left, top, right, bottom);
    Widget()->setGeometry(p.x, p.y, p.width, p.height);
}

void CQLDateTimeCtrl::SetFont(const CKVFont& font) {
    ApplyFont(Widget(), font);
}

// ---- factory ----

std::unique_ptr<CQLEditImplement> CQLQtEditWindowFactory::CreateEdit(IQLEditOwner* owner,
                                                                     IZRViewController* view,
                                                                     bool border, bool readOnly) {
    // A null spin owner makes this a plain edit: no arrow button, Up and Down are not turned into
    // steps, and gaining the focus calls OnSetFocus.
    return std::make_unique<CQLEdit>(owner, nullptr, view, border, false, readOnly);
}

std::unique_ptr<CQLSpinEditImplement> CQLQtEditWindowFactory::CreateSpinEdit(
    IQLSpinEditOwner* owner, IZRViewController* view, bool border, bool spinButton, bool readOnly) {
    // The same object serves in both roles: as edit owner it gets the keys and the loss of focus,
    // as spin owner the steps and the Refresh on gaining the focus.
    return std::make_unique<CQLEdit>(owner, owner, view, border, spinButton, readOnly);
}

std::unique_ptr<CQLComboEditImplement> CQLQtEditWindowFactory::CreateComboEdit(
    IQLEditOwner* owner, IZRViewController* view, bool border, bool disabled, int32_t kind) {
    return std::make_unique<CQLComboEdit>(owner, view, border, disabled, kind);
}

std::unique_ptr<CQLDateTimeImplement> CQLQtEditWindowFactory::CreateDateTime(
    IQLEditOwner* owner, IZRViewController* view, bool border) {
    return std::make_unique<CQLDateTimeCtrl>(owner, view, border);
}
