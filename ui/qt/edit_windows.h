#pragma once
// The Qt window objects of the small edit controls: a line edit, a spin edit (a line edit and our
// own 15-pixel arrow button), a combo box (a list, or editable for costs) and a date editor with a
// calendar pop-up. Each is a thin object over its widget: the widget may be deleted with the view
// it was shown in, and the object then makes a new one on its next use. Key-down goes to the
// owner before the widget sees it; focus in and out go to the owner's focus hooks, except that
// focus moving into a widget's own pop-up is not leaving, and the date editor reports only focus
// in.

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "ui/controls/edit_implement.h"

class QElapsedTimer;

// The spin button: two arrows in 15 pixels; a press spins once, holding it repeats, and after a
// second held each repeat steps ten times.
class CQLSpinBut : public QWidget {
public:
    explicit CQLSpinBut(QWidget* parent = nullptr);
    ~CQLSpinBut() override;

    // Called with true for the upper arrow, false for the lower one.
    void SetSpinHandler(std::function<void(bool up)> handler) { m_spin = std::move(handler); }
    // How many steps one repeat makes after the button was held this long.
    static int StepsAfter(qint64 heldMs) { return heldMs >= 1000 ? 10 : 1; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Repeat();

    std::function<void(bool)> m_spin;
    QTimer m_repeat;
    qint64 m_pressedAt = 0;
    bool m_up = true;
    int m_pressedHalf = 0;  // 0 none, 1 upper, 2 lower
};

// The widget of a view controller, for parenting an edit window; null when none is known.
QWidget* QLWidgetOfView(IZRViewController* view);

class CQLEdit : public CQLSpinEditImplement {
public:
    // A plain edit (spinOwner null) or a spin edit, with an arrow button when asked.
    CQLEdit(IQLEditOwner* owner, IQLSpinEditOwner* spinOwner, IZRViewController* view, bool border,
            bool spinButton, bool readOnly);
    // A dialog form: the widgets are made as children of the parent, the button when asked.
    // The owners are only stored here, so a form may pass its own parts not yet built.
    CQLEdit(IQLEditOwner* owner, IQLSpinEditOwner* spinOwner, QWidget* parent, bool spinButton);
    ~CQLEdit() override;

    void SetText(const std::u16string& text) override;
    std::u16string GetText() const override;
    void ShowAt(int32_t left, int32_t top, int32_t right, int32_t bottom,
                IZRViewController* view) override;
    void Hide() override;
    void Move(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void ClickAt(int32_t x, int32_t y) override;
    void SetSel(int32_t start, int32_t end) override;
    void SetFont(const CKVFont& font) override;

    // Makes a button (or takes a dialog's, not owned) the spinner of this edit.
    void AttachSpinButton(CQLSpinBut* button);
    void Enable(bool on);

    QLineEdit* Widget();
    CQLSpinBut* Button() const { return m_button.data(); }

private:
    void MakeWidget(QWidget* parent);
    void Place(int32_t left, int32_t top, int32_t right, int32_t bottom);

    IQLEditOwner* m_owner;
    IQLSpinEditOwner* m_spinOwner;
    bool m_border;
    bool m_wantsButton;
    bool m_readOnly;
    bool m_ownsButton = true;
    QPointer<QLineEdit> m_edit;
    QPointer<CQLSpinBut> m_button;
    QObject* m_filter = nullptr;  // owned by the widget
};

class CQLComboEdit : public CQLComboEditImplement {
public:
    CQLComboEdit(IQLEditOwner* owner, IZRViewController* view, bool border, bool disabled,
                 int32_t kind);
    ~CQLComboEdit() override;

    int32_t AddItem(int32_t data, const std::u16string& text) override;
    void InsertItem(int32_t index, int32_t data, const std::u16string& text) override;
    void ResetContent() override;
    void ShowAt(int32_t left, int32_t top, int32_t right, int32_t bottom,
                IZRViewController* view) override;
    void Hide() override;
    void Move(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void SetFont(const CKVFont& font) override;
    void SelectByData(int32_t data) override;
    int32_t GetSelectedData() const override;
    void SetTextSelected(const std::u16string& text) override;
    void SetTextCaretAtEnd(const std::u16string& text) override;
    std::u16string GetText() const override;
    void SetPrefixLength(int32_t length) override { m_prefixLength = length; }

    QComboBox* Widget();

private:
    void MakeWidget();
    void OnChosen(int index);

    IQLEditOwner* m_owner;
    bool m_disabled;
    int32_t m_kind;
    double m_pendingNumber = 0.0;
    bool m_pending = false;
    int32_t m_rememberedData = -1;
    int32_t m_prefixLength = 0;
    QString m_typed;  // the edit field's text as the user or we last wrote it
    QPointer<QComboBox> m_combo;
};

class CQLDateTimeCtrl : public CQLDateTimeImplement {
public:
    CQLDateTimeCtrl(IQLEditOwner* owner, IZRViewController* view, bool border);
    ~CQLDateTimeCtrl() override;

    void SetDate(double oleDate) override;
    double GetDate() const override;
    void ShowAt(int32_t left, int32_t top, int32_t right, int32_t bottom,
                IZRViewController* view) override;
    void Hide() override;
    void Move(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void SetFont(const CKVFont& font) override;

    QDateEdit* Widget();

private:
    void MakeWidget();

    IQLEditOwner* m_owner;
    QPointer<QDateEdit> m_date;
};

// Makes the Qt windows; install it with QLSetEditWindowFactory when the application starts.
class CQLQtEditWindowFactory : public IQLEditWindowFactory {
public:
    std::unique_ptr<CQLEditImplement> CreateEdit(IQLEditOwner* owner, IZRViewController* view,
                                                 bool border, bool readOnly) override;
    std::unique_ptr<CQLSpinEditImplement> CreateSpinEdit(IQLSpinEditOwner* owner,
                                                         IZRViewController* view, bool border,
                                                         bool spinButton, bool readOnly) override;
    std::unique_ptr<CQLComboEditImplement> CreateComboEdit(IQLEditOwner* owner,
                                                           IZRViewController* view, bool border,
                                                           bool disabled, int32_t kind) override;
    std::unique_ptr<CQLDateTimeImplement> CreateDateTime(IQLEditOwner* owner,
                                                         IZRViewController* view,
                                                         bool border) override;
};

// OLE dates (days since 30 December 1899) and calendar dates.
QDate QLDateFromOle(double oleDate);
double QLOleFromDate(const QDate& date);
