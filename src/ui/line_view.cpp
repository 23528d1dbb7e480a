/*
 * Paints a vector of text lines in a fixed-pitch font and reports mouse, wheel, key and resize
 * events as signals; it never scrolls or selects by itself. The picture changes through SetLines
 * and SetFirstColumn, which both repaint only on a real difference. Drawing and hit testing divide
 * the height by the same LineHeight, so the line number in a click signal is an index into Shown,
 * the vector last set.
 */
#include "ui/line_view.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>
#include <algorithm>

#include "ui/fonts.h"

namespace {

const QColor CurrentGround(255, 255, 160);
const QColor SelectedGround(190, 215, 255);
const QColor BreakColor(200, 0, 0);

}  // namespace

TLineView::TLineView(QWidget* parent) : QWidget(parent)
{
    setFont(FixedFont(12));
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

int TLineView::LineHeight() const { return QFontMetrics(font()).height() + 1; }
// A line cut off at the bottom is not counted: height 100 with lines of 16 gives 6. The result is
// at least 1, even for a widget lower than one line.
int TLineView::VisibleLines() const { return std::max(1, height() / LineHeight()); }
int TLineView::VisibleColumns() const
{
    // The text starts 3 pixels right of the margin: width 417 with characters of 10 gives (417 -
    // 14 - 3) / 10 = 40.
    return std::max(1, (width() - Margin - 3) / std::max(1, QFontMetrics(font()).horizontalAdvance(QLatin1Char('0'))));
}
QRect TLineView::LineRect(int i) const { return QRect(0, i * LineHeight(), width(), LineHeight()); }

QSize TLineView::sizeHint() const
{
    const QFontMetrics fm(font());
    // One pixel more than VisibleColumns takes off, so at this width it gives back exactly
    // Columns.
    return {Margin + fm.horizontalAdvance(QString(Columns, QLatin1Char('0'))) + 4, Rows * LineHeight()};
}

void TLineView::SetLines(std::vector<TLine> lines)
{
    if (lines == Shown) return;
    Shown = std::move(lines);
    update();
}

void TLineView::SetFirstColumn(int column)
{
    // There is no upper limit: past the end of a line mid() is empty and the line is drawn blank.
    column = std::max(0, column);
    if (column == Column) return;
    Column = column;
    update();
}

void TLineView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QFontMetrics fm(font());
    p.setPen(QColor(210, 210, 210));
    p.drawLine(Margin - 1, 0, Margin - 1, height());
    for (int i = 0; i < int(Shown.size()); ++i) {
        const TLine& l = Shown[size_t(i)];
        const QRect r = LineRect(i);
        if (l.Selected || l.Current)
            p.fillRect(r.adjusted(Margin, 0, 0, 0), l.Current ? CurrentGround : SelectedGround);
        // The yellow ground wins over the blue one; a line that is both keeps a blue strip of 6
        // pixels at its right edge.
        if (l.Selected && l.Current) p.fillRect(QRect(r.right() - 5, r.top(), 6, r.height()), SelectedGround);
        if (l.Mark) {
            p.setPen(Qt::NoPen);
            p.setBrush(BreakColor);
            const int d = std::min(Margin - 4, r.height() - 4);
            p.drawEllipse(QRect(2, r.top() + (r.height() - d) / 2, d, d));
        }
        if (l.Current) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0, 110, 0));
            const int cy = r.center().y();
            const QPoint arrow[3] = {{Margin - 10, cy - 4}, {Margin - 2, cy}, {Margin - 10, cy + 4}};
            p.drawPolygon(arrow, 3);
        }
        p.setPen(Qt::black);
        p.save();
        // The clip keeps glyphs out of the margin; restore() lifts it, or the next line's disc and
        // arrow would be cut away.
        p.setClipRect(QRect(Margin, r.top(), width() - Margin, r.height()));
        p.drawText(Margin + 3, r.top() + fm.ascent(), l.Text.mid(Column));
        p.restore();
    }
}

void TLineView::mousePressEvent(QMouseEvent* event)
{
    setFocus();
    const int line = int(event->position().y()) / LineHeight();
    if (event->button() != Qt::LeftButton || line < 0 || line >= int(Shown.size())) return;
    if (event->position().x() < Margin) emit MarginClicked(line);
    else emit LineClicked(line);
}

void TLineView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first press of the pair has clicked the line already.
    const int line = int(event->position().y()) / LineHeight();
    if (event->button() != Qt::LeftButton || line < 0 || line >= int(Shown.size())) return;
    if (event->position().x() < Margin) emit MarginClicked(line);
    else emit LineDoubleClicked(line);
}

void TLineView::wheelEvent(QWheelEvent* event)
{
    const QPoint d = event->angleDelta();
    const bool sideways = (event->modifiers() & Qt::ShiftModifier) || (d.x() != 0 && d.y() == 0);
    // A usual wheel notch is 120, which makes 3 lines, or 6 characters sideways. Turning up gives
    // a positive delta and the signals count up as negative, hence the minus signs.
    const int steps = (sideways ? (d.x() != 0 ? d.x() : d.y()) : d.y()) / 40;
    if (steps != 0) {
        if (sideways) emit ScrolledSideways(-steps * 2);
        else emit Scrolled(-steps);
    }
    event->accept();
}

void TLineView::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Up: emit Scrolled(-1); break;
    case Qt::Key_Down: emit Scrolled(1); break;
    // A page is one line less than the view, so a line of the old page stays in sight.
    case Qt::Key_PageUp: emit Scrolled(-(VisibleLines() - 1)); break;
    case Qt::Key_PageDown: emit Scrolled(VisibleLines() - 1); break;
    case Qt::Key_Left: emit ScrolledSideways(-1); break;
    case Qt::Key_Right: emit ScrolledSideways(1); break;
    default: QWidget::keyPressEvent(event); return;
    }
}

void TLineView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    emit Resized();
}
