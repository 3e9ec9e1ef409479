#include "lister_qt/viewer_widget_qt.h"

#include <QBasicTimer>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimerEvent>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

#include <algorithm>
#include <new>
#include <vector>

#include "lister_qt/export_qt.h"
#include "lister_qt/message_box_qt.h"
#include "lister_qt/options_dialog_qt.h"
#include "view/border_colour.h"
#include "view/frame_memory.h"
#include "view/lister_module_posix.h"
#include "view/paint_geometry.h"
#include "view/viewer_actions.h"
#include "view/viewer_keys.h"
#include "view/viewer_menu.h"

namespace {

constexpr int ScreenNumberMargin = 6;
constexpr int ScreenNumberPixels = 13;

class ViewerWidget;
// The viewers alive, so that a pointer the host hands back is looked up
// before it is read.
std::vector<ViewerWidget*> liveViewers;

class ViewerWidget final : public QWidget {
public:
    ViewerWidget(QWidget* parent, ViewerState* state) : QWidget(parent), state_(state) {
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
        liveViewers.push_back(this);
        updateFlashTimer();
    }
    ~ViewerWidget() override {
        liveViewers.erase(std::find(liveViewers.begin(), liveViewers.end(), this));
        closeListerView(state_);
    }
    ViewerState& state() { return *state_; }

    // Redraws, and tells of a smoothing that failed for want of memory (once
    // a record); the box runs an event loop, so nothing may use the viewer
    // after it.
    void redraw() {
        update();
        if (!state_->filterErrorDue) return;
        state_->filterErrorDue = false;
        showErrorBoxQt(this, FilterErrorText);
    }

    void redo(ActionOutcome outcome) {
        ViewerState& s = *state_;
        // A picture of another size needs another frame, made by the next paint.
        if (outcome.resized) releaseFrame(s);
        if (outcome.screenStepped) screenNumberTimer_.start(int(ScreenNumberMilliseconds), this);
        switch (outcome.redo) {
        case Redo::nothing: return;
        case Redo::paint: break;
        case Redo::frame: renderFrame(s, true, true); break;
        case Redo::picture:
            updateFlashTimer();
            renderWithBorderColour(s);
            break;
        }
        redraw();
    }

protected:
    void paintEvent(QPaintEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    bool ready() const { return state_->frameState == frameReady; }
    bool pan(int32_t dx, int32_t dy);
    void zoom(int32_t steps, int32_t x, int32_t y);
    void switchFit(bool on);
    bool shownFitted() const { return paintGeometry(width(), height(), *state_).fitted; }
    bool act(ViewerAction action);
    bool answerKey(const QKeyEvent& event);
    void showMenu(const QPoint& globalPosition);
    void updateFlashTimer();

    ViewerState* state_;
    QBasicTimer flashTimer_;
    QBasicTimer screenNumberTimer_;
};

ViewerWidget* viewerOf(void* window) {
    const auto found = std::find(liveViewers.begin(), liveViewers.end(), window);
    return found == liveViewers.end() ? nullptr : *found;
}

void ViewerWidget::updateFlashTimer() {
    ViewerState& s = *state_;
    const uint32_t interval = wantedFlashInterval(s);
    if (interval == s.flashInterval) return;
    if (interval)
        flashTimer_.start(int(interval), this);
    else
        flashTimer_.stop();
    if (!interval) s.flashPhase = false;  // without a timer the picture shows its first phase
    s.flashInterval = interval;
}

void ViewerWidget::timerEvent(QTimerEvent* event) {
    if (event->timerId() == flashTimer_.timerId()) {
        if (!ready()) return;
        state_->flashPhase = !state_->flashPhase;
        renderFrame(*state_, true, true);
        redraw();
    } else if (event->timerId() == screenNumberTimer_.timerId()) {
        screenNumberTimer_.stop();
        state_->screenNumberShown = false;
        redraw();
    }
}

bool ViewerWidget::pan(int32_t dx, int32_t dy) {
    const bool movable = movePicture(*state_, width(), height(), dx, dy);
    if (movable) redraw();
    return movable;
}

void ViewerWidget::zoom(int32_t steps, int32_t x, int32_t y) {
    // The zoom itself reaches the shared settings when the viewer closes.
    zoomSteps(*state_, width(), height(), steps, x, y);
    redraw();
}

void ViewerWidget::switchFit(bool on) {
    switchFitting(*state_, on);
    redraw();
}

// The save dialog and an error box run an event loop, in which the host
// may delete the viewer: it is looked for again after each.
void save(QPointer<ViewerWidget> v) {
    std::string path;
    ExportType type = ExportType::bmp;
    if (askExportPathQt(v, v->state(), path, type) && v && writeExportAtQt(v, v->state(), path.c_str(), type) && v) {
        renderFrame(v->state(), true, true);
        v->redraw();
    }
}

// The options dialog's preview; the viewer may be gone by then.
void preview(QWidget* widget, const Settings& settings) {
    if (ViewerWidget* v = viewerOf(widget)) v->redo(previewSettings(v->state(), settings));
}

void configure(ViewerWidget* v) {
    const Settings earlier = v->state().settings;
    showOptionsDialogQt(v, earlier, preview);
}

// The viewer's own keys are answered as handled; the rest stay the host's.
bool ViewerWidget::act(ViewerAction action) {
    if (!actsNow(*state_, action)) return false;
    switch (action) {
    case ViewerAction::zoomIn:
    case ViewerAction::zoomOut: zoom(action == ViewerAction::zoomIn ? +1 : -1, width() / 2, height() / 2); return true;
    case ViewerAction::save: save(this); return true;
    default: redo(applyAction(*state_, action)); return true;
    }
}

// GTK's mnemonic mark, in Qt's spelling.
QString menuLabel(const char* label) { return QString::fromUtf8(label).replace('_', '&'); }

// The menu is no child of the viewer, which the host may delete while it is open.
void ViewerWidget::showMenu(const QPoint& globalPosition) {
    ViewerMenuItem items[ViewerMenuCapacity];
    const size_t count = viewerMenu(*state_, shownFitted(), items);
    QMenu menu;
    for (size_t i = 0; i < count; ++i) {
        QAction* item = menu.addAction(menuLabel(items[i].label));
        item->setCheckable(items[i].tick >= 0);
        item->setChecked(items[i].tick > 0);
        item->setEnabled(items[i].enabled);
        item->setData(int(i));
    }
    QPointer<ViewerWidget> v = this;
    QAction* chosen = menu.exec(globalPosition);
    if (!chosen || !v || !v->ready()) return;
    const ViewerMenuItem& c = items[chosen->data().toInt()];
    switch (c.kind) {
    case MenuKind::copy: copyPictureQt(*v->state_); break;
    case MenuKind::fit: v->switchFit(!v->shownFitted()); break;
    case MenuKind::options: configure(v); break;
    case MenuKind::action: v->act(c.action); break;
    }
}

// The keypad's keys come with the others' codes (and its signs with their
// text), told apart only by a modifier the viewer does not need.
NamedKey namedKeyOf(const QKeyEvent& event) {
    switch (event.key()) {
    case Qt::Key_Left: return NamedKey::left;
    case Qt::Key_Right: return NamedKey::right;
    case Qt::Key_Up: return NamedKey::up;
    case Qt::Key_Down: return NamedKey::down;
    case Qt::Key_Home: return NamedKey::home;
    case Qt::Key_End: return NamedKey::end;
    case Qt::Key_Menu: return NamedKey::menu;
    default: return NamedKey::other;
    }
}

// With Control, Qt's text is a control character: the letter is the key's.
char32_t characterOf(const QKeyEvent& event) {
    const int key = event.key();
    if ((event.modifiers() & Qt::ControlModifier) && key >= Qt::Key_A && key <= Qt::Key_Z)
        return char32_t('a' + (key - Qt::Key_A));
    const QVector<uint> text = event.text().toUcs4();
    return text.size() == 1 ? char32_t(text[0]) : 0;
}

// Whether the key was the viewer's; the rest stay the host's.
bool ViewerWidget::answerKey(const QKeyEvent& event) {
    if (!ready()) return false;
    const KeyPress key{namedKeyOf(event), characterOf(event), (event.modifiers() & Qt::ControlModifier) != 0,
                       (event.modifiers() & Qt::AltModifier) != 0};
    const KeyMeaning meaning = meaningOfKey(*state_, key);
    switch (meaning.role) {
    case KeyRole::host: return false;
    case KeyRole::pan: {
        int32_t dx, dy;
        panOfKey(meaning.pan, dx, dy);
        return pan(dx, dy);
    }
    case KeyRole::copy: return copyPictureQt(*state_);
    case KeyRole::menu: showMenu(mapToGlobal(QPoint(width() / 2, height() / 2))); return true;
    case KeyRole::action: return act(meaning.action);
    }
    return false;
}

// Double Commander's Qt build reads keys through LCL, which drops every key
// Qt passes on from a child to its parent (such a key is not marked as the
// window system's): the host's own keys (Escape, n, p) would never close or
// step the viewer. They go, as the window system would have sent them, to
// where the host's focus would be without the viewer: the container, or the
// widget it hands its focus to (LCL's form area); and are not passed on again.
void handKeyToHost(QWidget* container, QKeyEvent& event) {
    QWidget* target = container;
    while (target->focusProxy()) target = target->focusProxy();
    QKeyEvent copy(event.type(), event.key(), event.modifiers(), event.nativeScanCode(), event.nativeVirtualKey(),
                   event.nativeModifiers(), event.text(), event.isAutoRepeat(), ushort(event.count()));
    QSpontaneKeyEvent::setSpontaneous(&copy);
    QCoreApplication::instance()->notify(target, &copy);
}

// The host may delete the viewer in its handling of the key: nothing of the
// viewer is used after it.
void ViewerWidget::keyPressEvent(QKeyEvent* event) {
    if (!answerKey(*event)) handKeyToHost(parentWidget(), *event);
}

void ViewerWidget::keyReleaseEvent(QKeyEvent* event) { handKeyToHost(parentWidget(), *event); }

void ViewerWidget::wheelEvent(QWheelEvent* event) {
    event->accept();
    if (!ready()) return;
    // Qt counts a tilt left positive; the core counts a tilt right positive.
    const QPoint turn = event->angleDelta();
    const bool sideways = turn.y() == 0 && turn.x() != 0;
    const int32_t delta = sideways ? -turn.x() : turn.y();
    const QPoint at = event->position().toPoint();
    if (event->modifiers() & Qt::ControlModifier) {
        // One quarter step a notch, about the pointer.
        const int32_t steps = wheelUnits(state_->zoomWheelRest, delta, 1);
        if (steps != 0) zoom(steps, at.x(), at.y());
        return;
    }
    int32_t dx, dy;
    panOfWheel(*state_, delta, sideways, (event->modifiers() & Qt::ShiftModifier) != 0, dx, dy);
    pan(dx, dy);
}

void ViewerWidget::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton && ready()) {
        showMenu(event->globalPos());
        return;
    }
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    setFocus(Qt::MouseFocusReason);
    if (!ready()) return;
    state_->dragging = true;
    state_->dragX = event->x();
    state_->dragY = event->y();
}

void ViewerWidget::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    state_->dragging = false;
    state_->dragX = event->x();
    state_->dragY = event->y();
}

// Back and forth between fitted and the zoom, with no key: in a host's
// quick view the keys stay in its file list.
void ViewerWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseDoubleClickEvent(event);
    if (!ready()) return;
    state_->dragX = event->x();
    state_->dragY = event->y();
    switchFit(!shownFitted());
}

void ViewerWidget::mouseMoveEvent(QMouseEvent* event) {
    if (!state_->dragging) return QWidget::mouseMoveEvent(event);
    const int32_t x = event->x(), y = event->y();
    pan(x - state_->dragX, y - state_->dragY);  // the picture follows the pointer
    state_->dragX = x;
    state_->dragY = y;
}

QColor colourOf(uint32_t rgb) { return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF)); }

// The frame's 0x00RRGGBB pixels with the opaque alpha Qt's RGB32 expects.
QImage frameImage(const ViewerState& s) {
    QImage image(int(s.width), int(s.height), QImage::Format_RGB32);
    if (image.isNull()) return image;
    for (uint32_t y = 0; y < s.height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(int(y)));
        const uint32_t* frame = s.rgbPixels + size_t(y) * s.width;
        for (uint32_t x = 0; x < s.width; ++x) row[x] = 0xFF000000u | frame[x];
    }
    return image;
}

// Which of a file's screens is shown, over the picture's top left corner:
// drawn on the widget only, never into the picture saved or copied.
void drawScreenNumber(QPainter& painter, const PaintGeometry& g, const ViewerState& s) {
    char text[32];
    screenNumberText(s, text);
    QFont font = painter.font();
    font.setPixelSize(ScreenNumberPixels);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const QString label = QString::fromLatin1(text);
    const int left = std::max(g.x, 0) + ScreenNumberMargin, top = std::max(g.y, 0) + ScreenNumberMargin;
    const QRect box(left, top, metrics.horizontalAdvance(label) + ScreenNumberMargin,
                    metrics.height() + ScreenNumberMargin);
    painter.fillRect(box, Qt::black);
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, label);
}

void ViewerWidget::paintEvent(QPaintEvent*) {
    ViewerState& s = *state_;
    if (s.frameState == frameNotCreated) {
        if (failed(createFrameMemory(s))) return;
        renderWithBorderColour(s);
    }
    if (!ready()) return;
    const PaintGeometry g = paintGeometry(width(), height(), s);
    QPainter painter(this);
    BandRect bands[4];
    borderBands(width(), height(), g, bands);
    for (const BandRect& band : bands)
        if (band.right > band.left && band.bottom > band.top)
            painter.fillRect(QRect(band.left, band.top, band.right - band.left, band.bottom - band.top),
                             colourOf(s.borderColour));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, g.halftone);
    painter.drawImage(QRect(g.x, g.y, int(g.width), int(g.height)), frameImage(s));
    if (s.screenNumberShown) drawScreenNumber(painter, g, s);
}

}  // namespace

QWidget* createViewerWidgetQt(QWidget* parent, ViewerState* state) {
    ViewerWidget* viewer = nullptr;
    try {
        viewer = new ViewerWidget(parent, state);
    } catch (const std::bad_alloc&) {
        return nullptr;  // its destructor never ran: the record is still the caller's
    }
    viewer->resize(parent->size());  // until the host places it
    viewer->show();
    return viewer;
}

QWidget* viewerWidgetQt(void* window) { return viewerOf(window); }

ViewerState& viewerRecordQt(QWidget* viewer) { return static_cast<ViewerWidget*>(viewer)->state(); }

void refitViewerWidgetQt(QWidget* viewer) { viewer->update(); }
