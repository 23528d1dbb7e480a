/*
 * Draws one panel switch and turns mouse actions on it into machine inputs. The position is not
 * kept here: Frame reads it from the panel model, and the only local state is whether the mouse
 * holds the button and which frame was last painted. A momentary switch sends a press and a
 * release, a latching one a single toggle on release. Sync has to be called for changes made in
 * the model to show.
 */
#include "ui/switch_button.h"

#include <QMouseEvent>
#include <QPainter>

namespace {

using S = CPanel::TSwitch;

const QColor Grey(128, 128, 128);

// Where each switch stands on the face (20 × 32).
QRect SwitchRect(S s)
{
    // The highest number stands leftmost: DataSwitch7 at x 106, DataSwitch0 seven steps of 20
    // further, at 246.
    if (s >= CPanel::DataSwitch0 && s <= CPanel::DataSwitch7)
        return {106 + 20 * (CPanel::DataSwitch7 - s), 127, 20, 32};
    if (s >= CPanel::AddressSwitch0 && s <= CPanel::AddressSwitch15)
        return {26 + 20 * (CPanel::AddressSwitch15 - s), 215, 20, 32};
    if (s >= CPanel::StopAtAddressSwitch && s <= CPanel::ResetSwitch)
        return {15 + 32 * (CPanel::ResetSwitch - s), 328, 20, 32};
    // Whatever matched no range above lands here, so a new switch needs its own case unless it
    // belongs to this group.
    return {251 + 20 * (CPanel::CaptureSwitch - s), 328, 20, 32};
}

// The face's grid codes of the switches: a row letter (A address, D data,
// B the commands, C direct access) and the place in the row, counted from
// the right. A button carries its code as its object name.
struct TGridCode {
    S Switch;
    const char* Code;
};
constexpr TGridCode CommandCodes[] = {
    {CPanel::StopAtAddressSwitch, "SBB0"}, {CPanel::InterruptSwitch, "SBB1"},
    {CPanel::PanelCommandSwitch, "SBB2"},  {CPanel::StartSwitch, "SBB3"},
    {CPanel::StopSwitch, "SBB4"},          {CPanel::TestSwitch, "SBB5"},
    {CPanel::ResetSwitch, "SBB6"},         {CPanel::AccessSwitch, "SBC0"},
    {CPanel::SingleAccessSwitch, "SBC1"},  {CPanel::WriteSwitch, "SBC2"},
    {CPanel::IoSwitch, "SBC3"},            {CPanel::CaptureSwitch, "SBC4"},
};

}  // namespace

QString TSwitchButton::GridCode(CPanel::TSwitch s)
{
    if (s >= CPanel::AddressSwitch0 && s <= CPanel::AddressSwitch15)
        return QStringLiteral("SBA%1").arg(s - CPanel::AddressSwitch0);
    if (s >= CPanel::DataSwitch0 && s <= CPanel::DataSwitch7)
        return QStringLiteral("SBD%1").arg(s - CPanel::DataSwitch0);
    for (const TGridCode& g : CommandCodes)
        if (g.Switch == s) return QString::fromLatin1(g.Code);
    return {};
}

TSwitchButton::TSwitchButton(CMachine& machine, CPanel::TSwitch id, QWidget* parent)
    : QAbstractButton(parent), Id(id), M(machine), Panel(machine.Panel)
{
    setGeometry(SwitchRect(id));
    setObjectName(GridCode(id));
    setCursor(Qt::PointingHandCursor);
    // A click must not take the keyboard focus from the window.
    setFocusPolicy(Qt::NoFocus);
}

void TSwitchButton::SetGlyph(const QPixmap& glyph)
{
    Picture = glyph;
    update();
}

int TSwitchButton::Frame() const
{
    // Disabled wins over any position. A momentary switch shows "pressed" while the model has it
    // down; a latching one shows it only while the mouse holds it in the up position, since down
    // has its own frame.
    if (!isEnabled()) return 1;
    const bool down = Panel.IsDown(Id);
    if (CPanel::IsMomentary(Id)) return down ? 2 : 0;
    if (down) return 3;
    return Held ? 2 : 0;
}

void TSwitchButton::Sync()
{
    // ShownFrame starts at -1, which equals no frame, so a Sync before the first paint asks for
    // one.
    if (Frame() != ShownFrame) update();
}

void TSwitchButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    ShownFrame = Frame();
    if (!Picture.isNull()) {
        // An 80-pixel picture has frames 20 wide, and frame 2 starts at x 40. The frame is drawn
        // against the right edge, centred in height.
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
    // At height 32 the lever starts at y 17 when down, 9 when pressed and 4 when up.
    if (ShownFrame == 3) p.fillRect(6, height() / 2 + 1, width() - 12, height() / 2 - 5, lever);
    else if (ShownFrame == 2) p.fillRect(6, height() / 4 + 1, width() - 12, height() / 2 - 2, lever);
    else p.fillRect(6, 4, width() - 12, height() / 2 - 5, lever);
}

void TSwitchButton::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) { event->ignore(); return; }
    Held = true;
    // A latching switch sends nothing yet, so dragging off it before the release cancels the
    // toggle.
    if (CPanel::IsMomentary(Id)) Send(TInputKind::PanelPress);
    update();
}

void TSwitchButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !Held) { event->ignore(); return; }
    Held = false;
    // The release goes out wherever the pointer is; otherwise a momentary switch left by the mouse
    // would stay down in the model.
    if (CPanel::IsMomentary(Id)) Send(TInputKind::PanelRelease);
    else if (rect().contains(event->position().toPoint())) Send(TInputKind::PanelToggle);
    update();
}

void TSwitchButton::LetGo()
{
    if (!Held) return;
    // With Held cleared, a mouse release that still arrives is ignored and no second PanelRelease
    // is sent. A latching switch is let go without toggling.
    Held = false;
    if (CPanel::IsMomentary(Id)) Send(TInputKind::PanelRelease);
    update();
}
