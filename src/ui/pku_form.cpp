#include "ui/pku_form.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QTimer>
#include <initializer_list>
#include <utility>

#include "core/data_folder.h"
#include "ui/fonts.h"
#include "ui/menu_icons.h"

// The pictures of the face live in the forms library, a static one.
static void InitPanelResources() { Q_INIT_RESOURCE(panel); }

namespace {

using S = CPanel::TSwitch;

const QColor Grey(128, 128, 128);
const QColor MessageBack(64, 64, 64);
const QColor MessageDim(255, 128, 128);

QFont LabelFont()
{
    return SerifFont(13);
}

QFont MessageFont()
{
    return SansFont(11);
}

// Slot (1..6) of the picture each switch shows.
int SlotOf(S s)
{
    if (s >= CPanel::SBA0 && s <= CPanel::SBA15) return ((s - CPanel::SBA0) / 4) % 2 ? 1 : 2;
    if (s >= CPanel::SBD0 && s <= CPanel::SBD7) return (s - CPanel::SBD0) >= 4 ? 1 : 2;
    switch (s) {
    case CPanel::SBB4: case CPanel::SBB1: case CPanel::SBC4: return 2;
    case CPanel::SBC0: return 3;
    case CPanel::SBB3: return 5;
    case CPanel::SBC3: case CPanel::SBC2: case CPanel::SBC1: return 6;
    default: return 4;     // SBB6, SBB5, SBB2, SBB0
    }
}

const char* const PlainFiles[7] = {nullptr, "SwitchG.zvb", "SwitchY.zvb", "SwitchR.zvb", "SwitchY.zvb", "SwitchW.zvb", "SwitchY.zvb"};
const char* const DigitFiles[7] = {nullptr, "NumberG.zvb", "NumberY.zvb", "SwitchR.zvb", "SwitchY.zvb", "SwitchW.zvb", "ArrowY.zvb"};

// Where each switch stands on the face (20 × 32).
QRect SwitchRect(S s)
{
    if (s >= CPanel::SBD0 && s <= CPanel::SBD7) return {106 + 20 * (CPanel::SBD7 - s), 127, 20, 32};
    if (s >= CPanel::SBA0 && s <= CPanel::SBA15) return {26 + 20 * (CPanel::SBA15 - s), 215, 20, 32};
    if (s >= CPanel::SBB0 && s <= CPanel::SBB6) return {15 + 32 * (CPanel::SBB6 - s), 328, 20, 32};
    return {251 + 20 * (CPanel::SBC4 - s), 328, 20, 32};
}

// The order in which the switches get their pictures.
const std::array<S, CPanel::SwitchCount>& GlyphOrder()
{
    static const std::array<S, CPanel::SwitchCount> order = {
        S(23), S(22), S(21), S(20), S(19), S(18), S(17), S(16),                  // SBD7..SBD0
        S(15), S(14), S(13), S(12), S(11), S(10), S(9), S(8),
        S(7), S(6), S(5), S(4), S(3), S(2), S(1), S(0),                          // SBA15..SBA0
        CPanel::SBB6, CPanel::SBB5, CPanel::SBB4, CPanel::SBB3, CPanel::SBB2, CPanel::SBB1, CPanel::SBB0,
        CPanel::SBC4, CPanel::SBC3, CPanel::SBC2, CPanel::SBC1, CPanel::SBC0};
    return order;
}

// The address label is the one label that does not drag the window.
class TStillLabel : public QLabel {
public:
    using QLabel::QLabel;
protected:
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseMoveEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
};

QLabel* FaceLabel(QWidget* face, const QString& text, int left, int top, bool still = false)
{
    QLabel* l = still ? new TStillLabel(text, face) : new QLabel(text, face);
    l->setFont(LabelFont());
    l->adjustSize();
    l->move(left, top);
    return l;
}

// A row of words, each centred over the control it names (its centre's x).
using TFaceRow = std::initializer_list<std::pair<const char*, int>>;

// The largest size up to the face's own, down to 9 pixels, at which no two
// labels of one row touch: one size for a whole band of rows, so they match.
int FaceWordSize(std::initializer_list<TFaceRow> rows)
{
    QFont f = LabelFont();
    int px = f.pixelSize();
    for (; px > 9; --px) {
        f.setPixelSize(px);
        bool apart = true;
        for (const TFaceRow& row : rows) {
            int right = -1000;
            for (const auto& [word, centre] : row) {
                QLabel probe(QString::fromUtf8(word));
                probe.setFont(f);
                const int w = probe.sizeHint().width();
                apart = apart && centre - w / 2 >= right + 1;
                right = centre - w / 2 + w;
            }
        }
        if (apart) break;
    }
    return px;
}

// The words of a row at `px` pixels, their base line where the face's own size would put it.
void FaceWords(QWidget* face, TFaceRow words, int top, int px)
{
    QFont f = LabelFont();
    f.setPixelSize(px);
    const int drop = QFontMetrics(LabelFont()).ascent() - QFontMetrics(f).ascent();
    for (const auto& [word, centre] : words) {
        QLabel* l = FaceLabel(face, QString::fromUtf8(word), 0, top);
        l->setFont(f);
        l->adjustSize();
        l->move(centre - l->width() / 2, top + drop);
    }
}

}  // namespace

const QColor TPKUForm::LitColor(255, 64, 64);
const QColor TPKUForm::DarkColor(96, 0, 0);

// ---- Switch ----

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

// ---- Face ----

TPKUFace::TPKUFace(TPKUForm& form, CPanel& panel, QWidget* parent)
    : QFrame(parent), Form(form), Panel(panel)
{
    Drawn.fill(CPanel::Unpainted);
    Requested.fill(CPanel::Unpainted);
    setGeometry(0, 0, TPKUForm::ClientWidth, TPKUForm::HeightWithoutMessage);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    pal.setColor(QPalette::WindowText, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);
    Nameplate.load(QStringLiteral(":/panel/nameplate.xpm"));
    Bracket.load(QStringLiteral(":/panel/bracket.xpm"));

    FaceLabel(this, QStringLiteral("-  Состояние микропроцессора  -"), 86, 25);
    const TFaceRow states{{"м1", 31},   {"чт", 55},   {"зап", 79},  {"стек", 103}, {"ост", 127}, {"ппр", 151},
                          {"ввод", 175}, {"вывод", 199}, {"ож", 265}, {"зан", 289},   {"рпр", 313}, {"пр", 337}};
    FaceWords(this, states, 43, FaceWordSize({states}));
    FaceLabel(this, QStringLiteral("- Данные -"), 152, 95);
    FaceLabel(this, QStringLiteral("- Адрес -"), 158, 183, true);
    // The control switches: three lines over the left group, one over and one under the right.
    const TFaceRow first{{"ост", 217}};
    const TFaceRow second{{"ком с", 153}, {"по", 217}};
    const TFaceRow third{{"сброс", 25}, {"тест", 57}, {"стоп", 89}, {"пуск", 121}, {"пульта", 153}, {"прер", 185},
                         {"адр", 217}};
    const TFaceRow over{{"зу", 281}, {"чт", 301}, {"авт", 321}};
    const TFaceRow under{{"зх", 261}, {"увв", 281}, {"зап", 301}, {"одн", 321}, {"вп", 341}};
    const int px = FaceWordSize({first, second, third, over, under});
    FaceWords(this, first, 279, px);
    FaceWords(this, second, 293, px);
    FaceWords(this, third, 307, px);
    FaceLabel(this, QStringLiteral("- Прямой доступ -"), 248, 289);
    FaceWords(this, over, 307, px);
    FaceWords(this, under, 360, px);
}

QRect TPKUFace::LampRect(CPanel::TLamp lamp)
{
    if (lamp <= CPanel::LOut) return {26 + 24 * (lamp - CPanel::LM1), 64, 10, 10};
    if (lamp <= CPanel::LIntRq) return {260 + 24 * (lamp - CPanel::LWait), 64, 10, 10};
    if (lamp <= CPanel::LD7) return {110 + 20 * (CPanel::LD7 - lamp), 116, 10, 10};
    return {30 + 20 * (CPanel::LA15 - lamp), 204, 10, 10};
}

void TPKUFace::LampsChanged()
{
    for (int i = 0; i < CPanel::LampCount; ++i)
        if (Panel.Lamp[i] != Requested[i]) {
            Requested[i] = Panel.Lamp[i];
            update(LampRect(CPanel::TLamp(i)));
        }
}

void TPKUFace::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect area = event->rect();
    // The lowered inner bevel, 2 pixels.
    const int w = width(), h = height();
    p.fillRect(0, 0, w, 2, QColor(64, 64, 64));
    p.fillRect(0, 0, 2, h, QColor(64, 64, 64));
    p.fillRect(0, h - 2, w, 2, QColor(192, 192, 192));
    p.fillRect(w - 2, 0, 2, h, QColor(192, 192, 192));
    if (area.intersects(QRect(261, 6, 104, 12))) p.drawPixmap(261, 6, Nameplate);
    for (int left : {107, 187}) p.drawPixmap(left, 160, Bracket);
    for (int left : {27, 107, 187, 267}) p.drawPixmap(left, 249, Bracket);
    // The frame of the direct-access group: horizontal and vertical bevel lines.
    p.setPen(QColor(64, 64, 64));
    p.drawLine(238, 275, 238 + 129, 275);
    p.drawLine(238, 275, 238, 275 + 115);
    p.setPen(QColor(192, 192, 192));
    p.drawLine(239, 276, 238 + 129, 276);
    p.drawLine(239, 276, 239, 275 + 115);

    p.setPen(QPen(Grey, 1));
    for (int i = 0; i < CPanel::LampCount; ++i) {
        const QRect r = LampRect(CPanel::TLamp(i));
        if (!area.intersects(r)) continue;
        const int8_t state = Panel.Lamp[i];
        Drawn[i] = Requested[i] = state;
        p.setBrush(state == CPanel::Lit ? TPKUForm::LitColor : state == CPanel::Dark ? TPKUForm::DarkColor
                                                                                   : QColor(Qt::black));
        p.drawEllipse(r.adjusted(0, 0, -1, -1));
    }
}

void TPKUFace::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) Form.DragStart(event->globalPosition().toPoint());
}

void TPKUFace::mouseMoveEvent(QMouseEvent* event)
{
    Form.DragMove(event->globalPosition().toPoint());
}

void TPKUFace::mouseReleaseEvent(QMouseEvent*)
{
    Form.DragEnd();
}

// ---- Window ----

TPKUForm::TPKUForm(CMachine& machine, TUiState& state, THostKeyboard* keys, QWidget* parent)
    : TMachineForm(keys, parent, Qt::Window | Qt::FramelessWindowHint), M(machine), UiState(state)
{
    InitPanelResources();
    setWindowTitle(QStringLiteral("Зорван - Пульт контроля и управления (ПКУ)"));
    setFont(PlainFont(9));
    setFocusPolicy(Qt::StrongFocus);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);

    Face = new TPKUFace(*this, M.Panel, this);
    for (S s : GlyphOrder()) Switches[s] = new TSwitchButton(M.Panel, s, Face);

    // The strip under the face with the message line.
    MessagePanel = new QFrame(this);
    MessagePanel->setGeometry(0, HeightWithoutMessage, ClientWidth, HeightWithMessage - HeightWithoutMessage);
    MessagePanel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    MessagePanel->setLineWidth(1);
    QPalette strip = MessagePanel->palette();
    strip.setColor(QPalette::Window, QColor(192, 192, 192));
    MessagePanel->setPalette(strip);
    MessagePanel->setAutoFillBackground(true);
    Message = new TStillLabel(MessagePanel);
    Message->setGeometry(2, 2, 366, 17);
    Message->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    Message->setLineWidth(1);
    Message->setAlignment(Qt::AlignCenter);
    Message->setFont(MessageFont());
    Message->setAutoFillBackground(true);
    CursorTick(false);

    FaceMenu = new QMenu(this);
    InitialStateAction = FaceMenu->addAction(MenuIcon("restart"), QStringLiteral("Исходное состояние ПКУ"));
    HidePanelAction = FaceMenu->addAction(MenuIcon("panel"), QStringLiteral("Скрыть ПКУ"));
    FaceMenu->addSeparator();
    DigitSwitchesAction = FaceMenu->addAction(QStringLiteral("Циферные переключатели"));
    DigitSwitchesAction->setCheckable(true);
    for (QAction* a : {InitialStateAction, HidePanelAction}) a->setIconVisibleInMenu(true);
    connect(InitialStateAction, &QAction::triggered, this, &TPKUForm::InitialStateClick);
    connect(HidePanelAction, &QAction::triggered, this, &TPKUForm::HidePanelClick);
    connect(DigitSwitchesAction, &QAction::triggered, this, &TPKUForm::DigitSwitchesClick);
    MessageMenu = new QMenu(this);
    HideMessageAction = MessageMenu->addAction(MenuIcon("terminal"), QStringLiteral("Скрыть строку состояния"));
    HideMessageAction->setIconVisibleInMenu(true);
    connect(HideMessageAction, &QAction::triggered, this, &TPKUForm::HideMessageClick);
    for (QWidget* w : std::initializer_list<QWidget*>{MessagePanel, Message}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, w](const QPoint& at) { MessageMenu->popup(w->mapToGlobal(at)); });
    }

    RepeatTimer = new QTimer(this);
    RepeatTimer->setInterval(20);
    connect(RepeatTimer, &QTimer::timeout, this, &TPKUForm::RepeatTimerTimer);
    if (M.Panel.RepeatTimerRunning) RepeatTimer->start();

    M.Hooks.MessageChanged = [this] { MessageChanged(); };
    M.Hooks.LampsChanged = [this] { Face->LampsChanged(); };
    M.Hooks.RepeatTimerChanged = [this] {
        if (M.Panel.RepeatTimerRunning) RepeatTimer->start();
        else RepeatTimer->stop();
    };
    MessageChanged();
    setFixedSize(ClientWidth, HeightWithoutMessage);
    PlainSwitches = true;
    GlyphsStale = true;
    LoadGlyphs();
}

TPKUForm::~TPKUForm()
{
    M.Hooks.MessageChanged = nullptr;
    M.Hooks.LampsChanged = nullptr;
    M.Hooks.RepeatTimerChanged = nullptr;
    M.Panel.Visible = false;
}

void TPKUForm::UpdateLamps()
{
    M.Panel.UpdateLamps();
    Face->LampsChanged();
    SyncSwitches();
}

void TPKUForm::SyncSwitches()
{
    for (TSwitchButton* b : Switches) b->Sync();
}

void TPKUForm::ShowMessageLine()
{
    const bool shown = UiState.StatusLines();
    setFixedSize(ClientWidth, shown ? HeightWithMessage : HeightWithoutMessage);
}

void TPKUForm::LoadGlyphs(int pictureSet)
{
    const bool plain = pictureSet < 0 ? !DigitSwitchesAction->isChecked() : pictureSet == 0;
    if (pictureSet >= 0) DigitSwitchesAction->setChecked(!plain);
    if (PlainSwitches != plain) {
        GlyphsStale = true;
        PlainSwitches = plain;
    }
    LoadGlyphs();
}

void TPKUForm::LoadGlyphs()
{
    if (!GlyphsStale) return;
    GlyphsStale = false;
    const char* const* files = PlainSwitches ? PlainFiles : DigitFiles;
    for (int slot = 1; slot <= 6; ++slot) {
        const std::string path = FindDataFile(UiState.DataFolder, files[slot]);
        if (path.empty()) continue;          // the slot keeps the picture it had
        QImage image;
        if (image.load(QString::fromStdString(path), "BMP") && image.width() >= 4) Glyphs[slot] = QPixmap::fromImage(image);
        else qWarning("Switch picture %s cannot be read; the switches keep their picture", path.c_str());
    }
    for (S s : GlyphOrder()) Switches[s]->SetGlyph(Glyphs[SlotOf(s)]);
}

void TPKUForm::InitialStateClick()
{
    M.Panel.InitialState();
    SyncSwitches();
}

void TPKUForm::HidePanelClick() { close(); }

void TPKUForm::DigitSwitchesClick()
{
    // The action has already reversed its tick.
    UiState.AskApply();
}

void TPKUForm::HideMessageClick()
{
    UiState.SetStatusLines(false);
    UiState.AskApply();
}

void TPKUForm::RepeatTimerTimer() { M.Panel.RepeatTimerTimer(); }

void TPKUForm::MessageChanged()
{
    Message->setText(QString::fromStdString(M.Message.Text()));
}

void TPKUForm::CursorTick(bool shown)
{
    const QColor text = shown && isVisible() ? QColor(Qt::white) : MessageDim;
    QPalette pal = Message->palette();
    if (pal.color(QPalette::WindowText) == text && pal.color(QPalette::Window) == MessageBack) return;
    pal.setColor(QPalette::Window, MessageBack);
    pal.setColor(QPalette::WindowText, text);
    Message->setPalette(pal);
}

void TPKUForm::DragStart(const QPoint& cursor)
{
    Drag.Start(cursor, pos());
}

void TPKUForm::DragMove(const QPoint& cursor)
{
    if (!Drag.Follow(cursor)) return;
    QWidget* term = SnapTarget;
    if (term && term->isVisible()) {
        const QRect t = term->frameGeometry();
        const QPoint rightEdge(t.left() + t.width(), t.top());
        if (Drag.Near(rightEdge)) {
            move(rightEdge);
            UiState.SetBindPanel(true);
            return;
        }
    }
    UiState.SetBindPanel(false);
    move(Drag.TopLeft);
}


void TPKUForm::showEvent(QShowEvent*)
{
    M.Panel.Visible = true;
    SyncSwitches();
}

void TPKUForm::hideEvent(QHideEvent* event)
{
    TMachineForm::hideEvent(event);
    M.Panel.Visible = false;
    Drag.Stop();
    for (TSwitchButton* b : Switches) b->LetGo();
}



void TPKUForm::contextMenuEvent(QContextMenuEvent* event)
{
    FaceMenu->popup(event->globalPos());
}

void TPKUForm::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) DragStart(event->globalPosition().toPoint());
}

void TPKUForm::mouseMoveEvent(QMouseEvent* event)
{
    DragMove(event->globalPosition().toPoint());
}

void TPKUForm::mouseReleaseEvent(QMouseEvent*)
{
    DragEnd();
}
