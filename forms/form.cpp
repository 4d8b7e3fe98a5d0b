#include "forms/form.h"

#include "forms/controls.h"
#include "forms/frame_extents.h"
#include "forms/lists.h"
#include "forms/picture_display.h"
#include "forms/window_class.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QMetaMethod>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace orvane::forms {

namespace {

QString qs(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QSize screenSize() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().size() : QSize();
}

Qt::WindowFlags flagsFor(const FormSettings& s) {
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (s.controlBox) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // A dialog frame has no minimise or maximise button; a fixed frame cannot be maximised.
    if (s.controlBox && s.minButton && s.frame != Frame::FixedDouble) flags |= Qt::WindowMinimizeButtonHint;
    if (s.controlBox && s.maxButton && s.frame == Frame::Sizable) flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

// Buttons paint with the button roles, other widgets with the window roles: a colour goes to both.
void setColors(QWidget* w, const Control& row, std::initializer_list<QPalette::ColorRole> fore,
               std::initializer_list<QPalette::ColorRole> back) {
    QPalette p = w->palette();
    if (row.foreColor)
        for (auto role : fore)
            p.setColor(role, toColor(*row.foreColor));
    if (row.backColor) {
        for (auto role : back)
            p.setColor(role, toColor(*row.backColor));
        w->setAutoFillBackground(true);
    }
    w->setPalette(p);
}

// The pixel a twips point falls in; a line drawn between two of them covers both.
QPoint toPixel(Twips x, Twips y) {
    return {toPixels(x), toPixels(y)};
}

// A window's place and frame are worked out in the screen's device pixels, and read and set in twips of
// logical pixels. At scale 1 these are toPixels and toTwips exactly; above it a twips position falls in the
// device pixel that holds it, as toPixels takes the logical pixel that holds it.
int toDevicePixels(Twips t, qreal scale) {
    return int(std::floor(double(t) * scale / twipsPerPixel));
}
Twips deviceToTwips(int device, qreal scale) {
    return Twips(qRound(double(device) * twipsPerPixel / scale));
}
// The logical place Qt gives a window at that device place (rounded as Qt rounds the window manager's
// reports), and back.
QPoint toLogical(QPoint device, qreal scale) {
    return (QPointF(device) / scale).toPoint();
}
QPoint toDevice(QPoint logical, qreal scale) {
    return (QPointF(logical) * scale).toPoint();
}

} // namespace

QColor toColor(Rgb rgb) {
    return QColor::fromRgb(QRgb(0xFF000000u | rgb));
}

namespace {

// A missing face falls back as Windows' font mapper falls back: to the Arial-metric sans serif, whose widths
// are close to MS Sans Serif's, so that captions sized for it fit; only then to fontconfig's default, which
// is wider and clips them. The first of them that is installed is named alone: given a list, or a face it
// does not have, Qt asks fontconfig for a sorted fallback list for every font made (two sorts of all the
// installed faces per font, a tenth of the start-up), where one installed face asks only when a character
// is missing from it. Either way the same face draws the same characters.
QStringList facesFor(const QString& name) {
    static QHash<QString, QStringList> known; // the windows are made on the main thread only
    if (const auto found = known.constFind(name); found != known.cend()) return *found;
    const QStringList wanted{name, QStringLiteral("Liberation Sans"), QStringLiteral("Arial")};
    const QStringList installed = QFontDatabase::families();
    const auto first = std::find_if(wanted.begin(), wanted.end(), [&](const QString& face) {
        return installed.contains(face, Qt::CaseInsensitive);
    });
    return *known.insert(name, first == wanted.end() ? wanted : QStringList{*first});
}

} // namespace

QFont toFont(const Font& font) {
    QFont f;
    f.setFamilies(facesFor(qs(font.name)));
    f.setPointSizeF(font.points);
    f.setBold(font.bold);
    f.setItalic(font.italic);
    return f;
}

Twips screenWidth() {
    return toTwips(screenSize().width());
}
Twips screenHeight() {
    return toTwips(screenSize().height());
}

Form::Form(const FormSettings& settings, std::span<const Control> controls, const QIcon& icon)
    : QWidget(nullptr, flagsFor(settings)), dialog_(settings.frame == Frame::FixedDouble) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(qs(settings.title));
    if (!icon.isNull()) setWindowIcon(icon);
    setFont(toFont(settings.font));
    if (settings.backColor) {
        QPalette p = palette();
        p.setColor(QPalette::Window, toColor(*settings.backColor));
        setPalette(p);
        setAutoFillBackground(true);
    }
    const QSize client(toPixels(settings.width), toPixels(settings.height));
    setGeometry(QRect(toPixel(settings.left, settings.top), client));
    placed_ = toDevice(geometry().topLeft(), scale());
    if (settings.frame != Frame::Sizable) setFixedSize(client);
    // The frame's size is needed before the first showing (to centre the window); the window manager works
    // out its answer while the controls are made.
    askFrameExtents(*this);
    if (QWindow* native = windowHandle()) native->installEventFilter(this); // see eventFilter
    setWindowClass(*this);

    std::vector<std::pair<int, QWidget*>> ordered;
    for (const Control& row : controls) {
        if (row.kind == Kind::Line) {
            std::optional<QColor> color;
            if (row.foreColor) color = toColor(*row.foreColor);
            lines_.push_back({QLine(toPixel(row.left, row.top), toPixel(row.width, row.height)), color});
            continue;
        }
        QWidget* w = makeControl(row);
        w->setObjectName(qs(row.name));
        if (!row.accessibleName.empty()) w->setAccessibleName(qs(row.accessibleName));
        if (row.font) w->setFont(toFont(*row.font));
        if (row.kind != Kind::PictureBox || row.width > 0)
            w->setGeometry(
                QRect(toPixel(row.left, row.top), QSize(toPixels(row.width), toPixels(row.height))));
        if (row.tabIndex >= 0)
            ordered.emplace_back(row.tabIndex, w);
        else
            w->setFocusPolicy(Qt::NoFocus);
    }
    // Labels and picture displays are drawn on the window itself, as Windows draws its windowless controls:
    // below every control that is a window of its own, whatever the table's order.
    const QObjectList children = this->children();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (qobject_cast<Label*>(*it) || qobject_cast<PictureDisplay*>(*it))
            static_cast<QWidget*>(*it)->lower();
    }
    std::stable_sort(ordered.begin(), ordered.end(), [](auto& a, auto& b) { return a.first < b.first; });
    for (auto& [index, w] : ordered) {
        // A label holds its place in the order but never takes the focus.
        if (w->focusPolicy() != Qt::NoFocus) tabStops_.push_back(w);
    }
    for (size_t i = 1; i < tabStops_.size(); ++i)
        setTabOrder(tabStops_[i - 1], tabStops_[i]);
}

Form::~Form() = default;

QWidget* Form::makeControl(const Control& row) {
    switch (row.kind) {
    case Kind::Button: {
        auto* b = new PushButton(qs(row.text), this); // the & makes Alt+letter a shortcut of the window
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::StrongFocus);
        setColors(b, row, {QPalette::ButtonText}, {QPalette::Button});
        if (row.isDefault) {
            b->setDefault(true);
            // Enter presses the default button wherever the focus is, but on another button, which takes
            // Enter itself.
            for (int key : {Qt::Key_Return, Qt::Key_Enter})
                connect(new QShortcut(QKeySequence(key), this), &QShortcut::activated, b,
                        &QPushButton::click);
        }
        if (row.isCancel)
            connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, b,
                    &QPushButton::click);
        return b;
    }
    case Kind::PickList: {
        auto* c = new PickList(this);
        c->setFocusPolicy(Qt::StrongFocus);
        setColors(c, row, {QPalette::Text}, {QPalette::Base});
        return c;
    }
    case Kind::CheckBox: {
        auto* c = new CheckBox(qs(row.text), this);
        c->setFocusPolicy(Qt::StrongFocus);
        setColors(c, row, {QPalette::WindowText, QPalette::ButtonText}, {QPalette::Window, QPalette::Button});
        return c;
    }
    case Kind::Label: {
        auto* l = new Label(qs(row.text), this);
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        l->setWordWrap(row.wordWrap);
        l->setFocusPolicy(Qt::NoFocus);
        setColors(l, row, {QPalette::WindowText}, {QPalette::Window}); // no fill unless it has a colour
        return l;
    }
    case Kind::PictureDisplay: {
        auto* d = new PictureDisplay(this);
        d->setBorder(row.border);
        return d;
    }
    case Kind::PictureBox: {
        auto* p = new PictureBox(this);
        p->setFocusPolicy(row.tabIndex >= 0 ? Qt::StrongFocus : Qt::NoFocus);
        QPalette pal = p->palette();
        if (row.backColor) pal.setColor(QPalette::Window, toColor(*row.backColor));
        p->setPalette(pal);
        return p;
    }
    case Kind::DriveList:
    case Kind::FolderList:
    case Kind::FileList: {
        QWidget* w = makeListControl(row, this);
        w->setFocusPolicy(Qt::StrongFocus);
        return w;
    }
    case Kind::Line:
        break;
    }
    return new QWidget(this);
}

QWidget* Form::findControl(std::string_view name) const {
    return findChild<QWidget*>(qs(name), Qt::FindDirectChildrenOnly);
}

QWidget* Form::firstTabStop() const {
    return tabStops_.empty() ? nullptr : tabStops_.front();
}

// ---- the outer frame ----

QMargins Form::frameExtents() const {
    if (isVisible()) {
        // On the screen the frame is what the window manager says now.
        if (auto now = readFrameExtents(*this)) return *now;
        if (windowHandle() && !windowHandle()->frameMargins().isNull())
            return windowHandle()->frameMargins() * scale();
    }
    // Before the first map: the window manager's answer for the frame it will give, asked for once.
    if (!requestedExtents_)
        requestedExtents_ = waitForFrameExtents(*const_cast<Form*>(this)).value_or(QMargins());
    return *requestedExtents_;
}

QPoint Form::clientTopLeft() const {
    // Until the first showing the place the program gave counts, whatever the window manager's early
    // answers did to the geometry (see setVisible); afterwards too, until the window is moved from there.
    const QPoint logical = geometry().topLeft();
    if (placed_ && (!shownOnce_ || toLogical(*placed_, scale()) == logical)) return *placed_;
    return toDevice(logical, scale());
}

Twips Form::frameLeft() const {
    return deviceToTwips(clientTopLeft().x() - frameExtents().left(), scale());
}
Twips Form::frameTop() const {
    return deviceToTwips(clientTopLeft().y() - frameExtents().top(), scale());
}

Twips Form::frameWidth() const {
    const QMargins m = frameExtents();
    return deviceToTwips(qRound(width() * scale()) + m.left() + m.right(), scale());
}

Twips Form::frameHeight() const {
    const QMargins m = frameExtents();
    return deviceToTwips(qRound(height() * scale()) + m.top() + m.bottom(), scale());
}

void Form::placeClient(QPoint device) {
    placed_ = device;
    // setGeometry places the client area on every platform, before and after the window is mapped, but
    // only on the device pixels that a logical one starts at; the native window then takes the rest.
    const QPoint logical = toLogical(device, scale());
    setGeometry(QRect(logical, size()));
    if (toDevice(logical, scale()) != device) moveNatively(*this, device);
}

void Form::setFrameLeft(Twips left) {
    placeClient({toDevicePixels(left, scale()) + frameExtents().left(), clientTopLeft().y()});
}

void Form::setFrameTop(Twips top) {
    placeClient({clientTopLeft().x(), toDevicePixels(top, scale()) + frameExtents().top()});
}

// ---- events ----

namespace {
// Connects a control's own signal of that name, for control kinds the form does not know.
bool connectNamed(QWidget* w, const char* signature, QObject* context, std::function<void()> step) {
    const QMetaObject* meta = w->metaObject();
    const int index = meta->indexOfSignal(QMetaObject::normalizedSignature(signature).constData());
    if (index < 0) return false;
    auto* relay = new StepRelay(std::move(step), context);
    QObject::connect(w, meta->method(index), relay,
                     relay->metaObject()->method(relay->metaObject()->indexOfSlot("fire()")));
    return true;
}
} // namespace

void Form::onClick(std::string_view name, std::function<void()> step) {
    QWidget* w = findControl(name);
    if (!w) return;
    if (auto* b = qobject_cast<QAbstractButton*>(w)) {
        connect(b, &QAbstractButton::clicked, this, [step] { step(); });
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        connect(c, &QComboBox::activated, this, [step] { step(); });
    } else if (auto* p = qobject_cast<PictureBox*>(w)) {
        connect(p, &PictureBox::clicked, this, [step] { step(); });
    } else {
        connectNamed(w, "clicked()", this, std::move(step));
    }
}

void Form::onDoubleClick(std::string_view name, std::function<void()> step) {
    QWidget* w = findControl(name);
    if (!w) return;
    if (auto* p = qobject_cast<PictureBox*>(w)) {
        connect(p, &PictureBox::doubleClicked, this, [step] { step(); });
    } else if (!connectNamed(w, "doubleClicked()", this, step)) {
        w->installEventFilter(this);
        doubleClickSteps_.emplace_back(w, std::move(step));
    }
}

void Form::onChange(std::string_view name, std::function<void()> step) {
    QWidget* w = findControl(name);
    if (!w) return;
    if (auto* c = qobject_cast<QComboBox*>(w)) {
        connect(c, &QComboBox::currentTextChanged, this, [step] { step(); });
    } else if (auto* b = qobject_cast<QCheckBox*>(w)) {
        connect(b, &QCheckBox::stateChanged, this, [step] { step(); });
    } else {
        connectNamed(w, "changed()", this, std::move(step));
    }
}

bool Form::eventFilter(QObject* watched, QEvent* event) {
    // The native window's last move before it is mapped: Qt puts it back on its logical grid as it shows
    // the window, after setVisible.
    if (watched == windowHandle() && event->type() == QEvent::Show && placed_) {
        const QPoint logical = toLogical(*placed_, scale());
        if (logical == geometry().topLeft() && toDevice(logical, scale()) != *placed_)
            moveNatively(*this, *placed_);
    }
    if (event->type() == QEvent::MouseButtonDblClick) {
        for (auto& [w, step] : doubleClickSteps_)
            if (w == watched) step();
    }
    return QWidget::eventFilter(watched, event);
}

void Form::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Lines lie on the window's background, under the controls: one pixel, solid, no smoothing. Both end
    // points are drawn (a square cap on a cosmetic pen), so the etched rectangles close at their corners.
    const QColor windowText = palette().color(QPalette::WindowText);
    for (const LineItem& line : lines_) {
        painter.setPen(QPen(line.color.value_or(windowText), 0, Qt::SolidLine, Qt::SquareCap));
        painter.drawLine(line.pixels);
    }
}

void Form::setVisible(bool visible) {
    // Openbox answers the frame-extents request for a window not yet mapped with a configure event for a
    // made-up frame in the screen's corner, and Qt takes that for the window's place; the place the program
    // gave the window before its first showing is the one it is shown at.
    if (visible && !shownOnce_ && placed_) placeClient(*placed_);
    if (visible) shownOnce_ = true;
    QWidget::setVisible(visible);
}

void Form::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!focusSetOnce_) {
        focusSetOnce_ = true;
        if (QWidget* first = firstTabStop()) first->setFocus(Qt::TabFocusReason);
    }
}

void Form::closeEvent(QCloseEvent* event) {
    // Only the frame's close command closes a form: the program itself hides and destroys its windows.
    event->accept();
    emit closedThroughFrame();
}

void Form::restore() {
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    restoreNatively(*this);
}

} // namespace orvane::forms
