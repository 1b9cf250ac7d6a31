#include "ide/preview/SWFForm.h"

#include "ide/preview/RuffleView.h"
#include "swf/FrameSize.h"

#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWebEngineView>

#include <algorithm>
#include <cmath>
#include <string_view>

namespace velkaro::ide {

namespace {

// The web view draws no smaller than this.
constexpr double SmallestZoom = 0.25;

} // namespace

std::optional<QSize> MovieFrameSize(const QByteArray& movie) {
    const auto size = swf::ReadFrameSize(std::string_view(movie.constData(), movie.size()));
    // A stage without area counts as no movie.
    if (!size || size->Width <= 0 || size->Height <= 0) return std::nullopt;
    return QSize(size->Width, size->Height);
}

QPoint PreviewPosition(const QRect& mainFrame, QSize preview, const QRect& screen) {
    constexpr int gap = 8;
    // QRect::right() is the last column inside: for a frame 1000 wide at 0 it is 999, so adding 9
    // gives 1008 and leaves 8 columns free.
    const QPoint right = mainFrame.topRight() + QPoint(gap + 1, 0);
    if (screen.contains(QRect(right, preview))) return right;
    const QPoint left(mainFrame.left() - gap - preview.width(), mainFrame.top());
    if (screen.contains(QRect(left, preview))) return left;
    // The max keeps the left edge visible when the preview is wider than the screen.
    return QPoint(std::max(screen.left(), screen.right() + 1 - preview.width()), screen.top());
}

double FitZoom(QSize frame, QSize area, bool scaleUp) {
    if (frame.isEmpty() || area.isEmpty()) return 1;
    double zoom =
        std::min(double(area.width()) / frame.width(), double(area.height()) / frame.height());
    if (!scaleUp) zoom = std::min(zoom, 1.0);
    return std::max(zoom, SmallestZoom);
}

// ---- the stage's area ----

TStageView::TStageView(QWidget* parent) : QWidget(parent) {
    setObjectName("Stage");
    // Round the stage, the area is grey: the stage's edge shows where the movie ends.
    setAutoFillBackground(true);
    QPalette grey = palette();
    grey.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(grey);
    setMinimumSize(80, 60);
}

// Qt WebEngine starts with the first view, so the pane is cheap until a movie is shown.
RuffleView* TStageView::Player() {
    if (player_) return player_;
    player_ = new RuffleView(this);
    // A page loaded or a player loaded may set the page's zoom anew: it is set again.
    connect(player_, &RuffleView::PageReady, this, &TStageView::Fit);
    connect(player_, &RuffleView::Loaded, this, &TStageView::Fit);
    Fit();
    player_->show();
    return player_;
}

void TStageView::SetFrame(QSize frame) {
    frame_ = frame;
    updateGeometry();
    Fit();
}

void TStageView::SetScaleUp(bool on) {
    scaleUp_ = on;
    Fit();
}

void TStageView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Fit();
}

void TStageView::Fit() {
    const double zoom = FitZoom(frame_, size(), scaleUp_);
    const QSize shown(static_cast<int>(std::lround(frame_.width() * zoom)),
                      static_cast<int>(std::lround(frame_.height() * zoom)));
    if (player_) {
        player_->setGeometry(
            QRect(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown));
        if (player_->View()->zoomFactor() != zoom) player_->View()->setZoomFactor(zoom);
    }
    if (zoom != zoom_) {
        zoom_ = zoom;
        emit ZoomChanged();
    }
}

// ---- the pane ----

TSWFForm::TSWFForm(QWidget* parent) : QDockWidget("Preview", parent) {
    setObjectName("SWFForm");
    setWindowTitle("Preview");
    stage_ = new TStageView;
    info_ = new QLabel;
    info_->setObjectName("PreviewInfo");
    scaleUp_ = new QToolButton;
    scaleUp_->setObjectName("PreviewScaleUp");
    scaleUp_->setText("Scale up");
    scaleUp_->setToolTip("Scale a small stage up to fill the pane");
    scaleUp_->setCheckable(true);
    scaleUp_->setAutoRaise(true);
    infoBar_ = new QWidget;
    auto* infoLayout = new QHBoxLayout(infoBar_);
    infoLayout->setContentsMargins(6, 0, 2, 0);
    infoLayout->addWidget(info_, 1);
    infoLayout->addWidget(scaleUp_);

    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(stage_, 1);
    layout->addWidget(infoBar_);
    setWidget(content);

    connect(scaleUp_, &QToolButton::toggled, stage_, &TStageView::SetScaleUp);
    connect(stage_, &TStageView::ZoomChanged, this, &TSWFForm::ShowInfo);
    connect(this, &QDockWidget::topLevelChanged, this, &TSWFForm::Floated);
    ShowInfo();
}

void TSWFForm::SetAllowNetwork(bool allow) {
    allowNetwork_ = allow;
    if (!connected_ || allow == FFlash()->AllowNetwork()) return;
    // The page is loaded anew and a load under way goes with the old one: the newest movie
    // asked for is played in the new page.
    std::optional<Movie> newest = std::move(next_);
    if (!newest && loading_ != 0) newest = loadingMovie_;
    loading_ = 0;
    next_.reset();
    FFlash()->SetAllowNetwork(allow);
    if (newest) Play(*newest);
}

TSWFForm::~TSWFForm() {
    // The player is deleted with the child widgets, after the pane's own members are gone: a
    // load it ends then must not reach them.
    if (connected_) disconnect(stage_->Player(), nullptr, this, nullptr);
}

RuffleView* TSWFForm::FFlash() {
    RuffleView* player = stage_->Player();
    if (!connected_) {
        connected_ = true;
        player->SetAllowNetwork(allowNetwork_);
        connect(player, &RuffleView::Trace, this, &TSWFForm::Trace);
        connect(player, &RuffleView::PlayerError, this, &TSWFForm::PlayerError);
        connect(player, &RuffleView::LoadFailed, this, [this](int id, const QString& text) {
            emit PlayerError(text);
            Settled(id);
        });
        connect(player, &RuffleView::Loaded, this, [this](int id) { Settled(id); });
    }
    return player;
}

QSize TSWFForm::Frame() const {
    return stage_->Frame();
}

QSize TSWFForm::StageArea() const {
    return stage_->size();
}

double TSWFForm::Zoom() const {
    return stage_->Zoom();
}

bool TSWFForm::ScaleUp() const {
    return stage_->ScaleUp();
}

void TSWFForm::SetScaleUp(bool on) {
    scaleUp_->setChecked(on);
}

QString TSWFForm::Info() const {
    return info_->text();
}

void TSWFForm::ShowInfo() {
    QString text = QString("%1 \u00d7 %2").arg(Frame().width()).arg(Frame().height());
    if (rate_ > 0) text += QString(", %1 fps").arg(rate_);
    text += QString(", %1 %").arg(std::lround(Zoom() * 100));
    info_->setText(text);
}

// Floating, the window is the stage: the bar goes, and the area under the caption takes the
// stage's size. (On X11 Qt draws a floating pane's caption and frame itself, inside the window.)
void TSWFForm::Floated(bool floating) {
    infoBar_->setVisible(!floating);
    if (floating) QTimer::singleShot(0, this, &TSWFForm::FitToStage);
}

void TSWFForm::FitToStage() {
    infoBar_->setVisible(!isFloating());
    if (!isFloating()) return;
    widget()->layout()->activate();
    resize(Frame() + (size() - StageArea()));
}

bool TSWFForm::LoadMovie(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray movie = file.readAll();
    const auto header = swf::ReadFrameSize(std::string_view(movie.constData(), movie.size()));
    const std::optional<QSize> frame = MovieFrameSize(movie);
    if (!frame) return false;
    rate_ = header->Rate;
    stage_->SetFrame(*frame);
    ShowInfo();
    FitToStage();
    const QFileInfo info(path);
    const Movie next{movie, *frame, info.absolutePath(), info.fileName()};
    if (loading_ != 0) {
        next_ = next;
        return true;
    }
    Play(next);
    return loading_ != 0;
}

void TSWFForm::Play(const Movie& movie) {
    loadingMovie_ = movie;
    loading_ = FFlash()->Play(movie.Bytes, movie.Frame, movie.Folder, movie.Name);
}

// A load has ended: the newest movie that waited for it is played.
void TSWFForm::Settled(int id) {
    if (id != loading_) return;
    loading_ = 0;
    if (!next_) return;
    const Movie movie = std::move(*next_);
    next_.reset();
    Play(movie);
}

} // namespace velkaro::ide
