/*
 * Reads a movie file, takes the stage size from its bytes, sizes the window to it and passes the
 * bytes to a RuffleView created on first use, whose signals it forwards.
 */
#include "ide/preview/SWFForm.h"

#include "ide/preview/RuffleView.h"
#include "swf/FrameSize.h"

#include <QFile>
#include <QVBoxLayout>

#include <algorithm>
#include <string_view>

namespace velkaro::ide {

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

TSWFForm::TSWFForm(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setObjectName("SWFForm");
    setWindowTitle("Preview");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// Qt WebEngine starts with the first view, so the window is cheap until a movie is shown.
RuffleView* TSWFForm::FFlash() {
    if (flash_) return flash_;
    flash_ = new RuffleView(this);
    layout()->addWidget(flash_);
    connect(flash_, &RuffleView::Trace, this, &TSWFForm::Trace);
    connect(flash_, &RuffleView::PlayerError, this, &TSWFForm::PlayerError);
    // Load failures join PlayerError, without their id.
    connect(flash_, &RuffleView::LoadFailed, this,
            [this](int, const QString& text) { emit PlayerError(text); });
    return flash_;
}

bool TSWFForm::LoadMovie(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray movie = file.readAll();
    const std::optional<QSize> frame = MovieFrameSize(movie);
    if (!frame) return false;
    resize(*frame);
    return FFlash()->Play(movie, *frame) != 0;
}

} // namespace velkaro::ide
