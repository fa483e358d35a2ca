/*
 * Puts real Qt inputs, a QLineEdit and a QDateTimeEdit, inside skin controls. The control's own
 * fields (text, time, flags, rectangle) are the state that counts, and ApplyToInput copies them to
 * the input, or does nothing while there is none, so setters also work before the control has a
 * widget. OnWidgetCreated makes the input as a child of the control's widget, fills it and then
 * connects its signals. User changes come back through those signals into the fields and go on to
 * the manager as notifications.
 */
#include "platform/skin/input_controls.h"

#include <QDateTimeEdit>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPointer>

#include "platform/skin/paint_manager.h"
#include "platform/skin/skin_widget.h"

using zv::skin::ParseBool;
using zv::skin::ParseInt;

namespace {

// In the coordinates of the control's own widget, so the origin is the padding and not the item's
// position: item 100,20,300,44 with padding 4,2,4,2 gives x 4, y 2, width 192, height 20.
QRect InnerRect(const RECT& item, const RECT& padding) {
    return QRect(padding.left, padding.top, item.right - item.left - padding.left - padding.right,
                 item.bottom - item.top - padding.top - padding.bottom);
}

QDateTime ToQDateTime(const SkinDateTime& t) {
    return QDateTime(QDate(t.year, t.month, t.day), QTime(t.hour, t.minute, t.second));
}

QString DisplayFormat(bool withTime) {
    return withTime ? QStringLiteral("yyyy-MM-dd HH:mm:ss") : QStringLiteral("yyyy-MM-dd");
}

// Milliseconds are dropped, so times compare equal to the whole second.
SkinDateTime FromQDateTime(const QDateTime& d) {
    return SkinDateTime{d.date().year(), d.date().month(),  d.date().day(),
                        d.time().hour(), d.time().minute(), d.time().second()};
}

}  // namespace

// The base goes first because ApplyToInput works out the input's geometry from rcItem_.
void CInputHostUI::SetPos(RECT rc) {
    CLabelUI::SetPos(rc);
    ApplyToInput();
}

void CInputHostUI::SetEnabled(bool enabled) {
    CLabelUI::SetEnabled(enabled);
    ApplyToInput();
}

struct CEditUI::Editor {
    // The parent widget owns the input; QPointer turns null when Qt deletes it, and ApplyToInput
    // then returns early.
    QPointer<QLineEdit> line;
};

CEditUI::CEditUI() : editor_(std::make_unique<Editor>()) {
    textStyle_ = DT_VCENTER | DT_SINGLELINE;
}

// Defined here because Editor is incomplete in the header and unique_ptr needs the full type to
// delete it.
CEditUI::~CEditUI() = default;

CControlUI* CEditUI::GetInterface(const std::wstring& name) {
    return name == L"Edit" ? this : CInputHostUI::GetInterface(name);
}

void CEditUI::OnWidgetCreated() {
    auto* line = new QLineEdit(Widget());
    line->setFrame(false);
    line->setAttribute(Qt::WA_MacShowFocusRect, false);
    line->setStyleSheet(QStringLiteral("background: transparent"));
    editor_->line = line;
    ApplyToInput();
    // Qt emits textEdited for typing only, not for setText, so text set by code sends no
    // "textchanged". The text goes straight into text_, which leaves the line and its cursor
    // alone.
    QObject::connect(line, &QLineEdit::textEdited, line, [this](const QString& text) {
        text_ = text.toStdWString();
        if (manager_) manager_->SendNotify(this, L"textchanged");
    });
    QObject::connect(line, &QLineEdit::returnPressed, line, [this] {
        if (manager_) manager_->SendNotify(this, L"return");
    });
}

void CEditUI::ApplyToInput() {
    QLineEdit* line = editor_->line;
    if (!line) return;
    // setText moves the cursor to the end and drops the selection, so an unchanged text is left as
    // it is.
    if (line->text().toStdWString() != text_) line->setText(QString::fromStdWString(text_));
    line->setEchoMode(password_ ? QLineEdit::Password : QLineEdit::Normal);
    line->setReadOnly(readOnly_);
    // 32767 is QLineEdit's own default limit.
    line->setMaxLength(maxChar_ > 0 ? maxChar_ : 32767);
    line->setEnabled(IsEnabled());
    line->setFont(zv::skin::detail::ManagerFont(manager_, font_));
    QPalette palette = line->palette();
    palette.setColor(QPalette::Text, zv::skin::detail::ToOpaqueColor(textColor_));
    line->setPalette(palette);
    line->setAlignment((textStyle_ & DT_CENTER)  ? Qt::AlignCenter
                       : (textStyle_ & DT_RIGHT) ? (Qt::AlignRight | Qt::AlignVCenter)
                                                 : (Qt::AlignLeft | Qt::AlignVCenter));
    line->setGeometry(InnerRect(rcItem_, textPadding_));
}

// TextWidth is 0 for input hosts, so the label's SetText never asks for a new layout here.
void CEditUI::SetText(const CDuiString& text) {
    CLabelUI::SetText(text);
    ApplyToInput();
}

bool CEditUI::TextFits() const {
    if (text_.empty()) return true;
    // A frameless line keeps 2 pixels beside its text at each side and a 1-pixel cursor.
    constexpr int kLineRoom = 2 + 2 + 1;
    const QFontMetrics metrics(zv::skin::detail::ManagerFont(manager_, font_));
    // A text 95 pixels wide needs an inner width of 100.
    return metrics.horizontalAdvance(QString::fromStdWString(text_)) + kLineRoom <=
           InnerRect(rcItem_, textPadding_).width();
}

void CEditUI::SetPasswordMode(bool password) {
    password_ = password;
    ApplyToInput();
}

void CEditUI::SetReadOnly(bool readOnly) {
    readOnly_ = readOnly;
    ApplyToInput();
}

void CEditUI::SetMaxChar(int count) {
    maxChar_ = count;
    ApplyToInput();
}

void CEditUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"password") {
        SetPasswordMode(ParseBool(value));
    } else if (name == L"readonly") {
        SetReadOnly(ParseBool(value));
    } else if (name == L"maxchar") {
        SetMaxChar(ParseInt(value));
    } else {
        CLabelUI::SetAttribute(name, value);
        // Font, colour, alignment and padding are all read by ApplyToInput, so a label attribute
        // shows at once.
        ApplyToInput();
    }
}

struct CDateTimeUI::Picker {
    QPointer<QDateTimeEdit> edit;
};

CDateTimeUI::CDateTimeUI() : picker_(std::make_unique<Picker>()) {}

CDateTimeUI::~CDateTimeUI() = default;

CControlUI* CDateTimeUI::GetInterface(const std::wstring& name) {
    return name == L"DateTime" ? this : CInputHostUI::GetInterface(name);
}

void CDateTimeUI::OnWidgetCreated() {
    auto* edit = new QDateTimeEdit(Widget());
    edit->setCalendarPopup(true);
    picker_->edit = edit;
    // Filled before the signal is connected, so the first value is not reported as a change.
    ApplyToInput();
    QObject::connect(edit, &QDateTimeEdit::dateTimeChanged, edit, [this](const QDateTime& value) {
        SkinDateTime time = FromQDateTime(value);
        // setDateTime raises this signal too. SetTime stores time_ before it calls ApplyToInput,
        // so the values are equal here and only a change made in the picker is notified.
        if (time == time_) return;
        time_ = time;
        if (manager_) manager_->SendNotify(this, L"valuechanged");
    });
}

void CDateTimeUI::ApplyToInput() {
    QDateTimeEdit* edit = picker_->edit;
    if (!edit) return;
    edit->setDisplayFormat(DisplayFormat(withTime_));
    QDateTime value = ToQDateTime(time_);
    if (edit->dateTime() != value) edit->setDateTime(value);
    edit->setEnabled(IsEnabled());
    edit->setGeometry(InnerRect(rcItem_, textPadding_));
}

void CDateTimeUI::SetTime(const SkinDateTime& time) {
    ExpectUiThread();
    time_ = time;
    ApplyToInput();
    Invalidate();
}

void CDateTimeUI::SetFormat(int, bool withTime) {
    withTime_ = withTime;
    ApplyToInput();
}

CDuiString CDateTimeUI::GetText() const {
    // Formatted from time_, so it works without a widget; an impossible date gives an empty
    // string.
    return ToQDateTime(time_).toString(DisplayFormat(withTime_)).toStdWString();
}

void CDateTimeUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"showtime") {
        SetFormat(0, ParseBool(value));
    } else {
        CLabelUI::SetAttribute(name, value);
    }
}
