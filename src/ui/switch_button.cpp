#include "ui/switch_button.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

using S = CPanel::TSwitch;

const QColor Grey(128, 128, 128);

// Where each switch stands on the face (20 × 32).
QRect SwitchRect(S s)
{
    if (s >= CPanel::SBD0 && s <= CPanel::SBD7) return {106 + 20 * (CPanel::SBD7 - s), 127, 20, 32};
    if (s >= CPanel::SBA0 && s <= CPanel::SBA15) return {26 + 20 * (CPanel::SBA15 - s), 215, 20, 32};
    if (s >= CPanel::SBB0 && s <= CPanel::SBB6) return {15 + 32 * (CPanel::SBB6 - s), 328, 20, 32};
    return {251 + 20 * (CPanel::SBC4 - s), 328, 20, 32};
}

}  // namespace

TSwitchButton::TSwitchButton(CPanel& panel, CPanel::TSwitch id, QWidget* parent)
    : QAbstractButton(parent), Id(id), Panel(panel)
{
    setGeometry(SwitchRect(id));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
}

void TSwitchButton::SetGlyph(const QPixmap& glyph)
{
    Picture = glyph;
    update();
}

int TSwitchButton::Frame() const
{
    if (!isEnabled()) return 1;
    const bool down = Panel.IsDown(Id);
    if (CPanel::IsMomentary(Id)) return down ? 2 : 0;
    if (down) return 3;
    return Held ? 2 : 0;
}

void TSwitchButton::Sync()
{
    if (Frame() != ShownFrame) update();
}

void TSwitchButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    ShownFrame = Frame();
    if (!Picture.isNull()) {
        const int fw = Picture.width() / 4;
        const QRect source(ShownFrame * fw, 0, fw, Picture.height());
        p.drawPixmap(width() - fw, (height() - Picture.height()) / 2, Picture, source.x(), source.y(), fw,
                     source.height());
        return;
    }
    // No picture: an outline with the lever's position, so the switch can still be worked.
    p.setPen(Grey);
    p.setBrush(Qt::NoBrush);
    p.drawRect(3, 1, width() - 7, height() - 3);
    const QColor lever = ShownFrame == 2 ? QColor(200, 200, 200) : QColor(160, 160, 160);
    if (ShownFrame == 3) p.fillRect(6, height() / 2 + 1, width() - 12, height() / 2 - 5, lever);
    else if (ShownFrame == 2) p.fillRect(6, height() / 4 + 1, width() - 12, height() / 2 - 2, lever);
    else p.fillRect(6, 4, width() - 12, height() / 2 - 5, lever);
}

void TSwitchButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) { event->ignore(); return; }
    Held = true;
    if (CPanel::IsMomentary(Id)) Panel.Press(Id);
    update();
}

void TSwitchButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !Held) { event->ignore(); return; }
    Held = false;
    if (CPanel::IsMomentary(Id)) Panel.Release(Id);
    else if (rect().contains(event->position().toPoint())) Panel.Toggle(Id);
    update();
}

void TSwitchButton::LetGo()
{
    if (!Held) return;
    Held = false;
    if (CPanel::IsMomentary(Id)) Panel.Release(Id);
    update();
}
