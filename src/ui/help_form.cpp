/*
 * Shows a fixed-size help window with seven captions on the left and a read-only memo on the
 * right. A press on a caption reaches eventFilter, which calls LoadPage; that finds the page's
 * file, turns its CP1251 bytes into UTF-8, splits them into lines and lets SetPageLines fill the
 * memo. Pages are not cached, so each press reads the file again. PageNames, Captions and
 * PageLabels share one index and must keep the same order. Mouse moves pass through the same
 * filter and drive the highlighting.
 */
#include "ui/help_form.h"

#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include "machine/data_folder.h"
#include "core/text.h"
#include "ui/fonts.h"
#include "ui/pictures.h"

// Base names of the page files; LoadPage adds the extension, so index 1 is read from
// Description.zvh.
const std::array<const char*, 7> THelpForm::PageNames = {"About",   "Description", "Controls",    "Requirements",
                                                         "Version", "Assembler",   "FirstProgram"};

namespace {

const char* const Captions[7] = {"О программе", "Описание",  "Управление",      "Требования",
                                 "Версии",      "Ассемблер", "Первая программа"};

// The lines of a text; CR LF, a lone CR and a lone LF each end a line.
QStringList SplitLines(const QString& text)
{
    QStringList lines;
    QString line;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            lines << line;
            line.clear();
            // Skips the LF of a CR LF pair, which would otherwise end a second, empty line: "a",
            // CR LF, CR LF, "b" gives "a", "" and "b".
            if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n')) ++i;
        } else {
            line += c;
        }
    }
    // A text that ends with a line break gets no extra empty line, and an empty text gives an
    // empty list.
    if (!line.isEmpty()) lines << line;
    return lines;
}

// Each line centred in the memo's face; a line that begins with a tab (a
// listing, a line to copy) left-aligned in the fixed-pitch face, without the tab.
void SetPageLines(QTextEdit* memo, const QStringList& lines)
{
    memo->clear();
    QTextCursor cursor(memo->document());
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    QTextBlockFormat left;
    left.setAlignment(Qt::AlignLeft);
    left.setLeftMargin(12);
    // Left empty on purpose: text with no properties of its own takes the memo's font.
    const QTextCharFormat plain;
    QTextCharFormat fixed;
    // FontPropertiesAll sets every property of the fixed face, so none is inherited from the
    // memo's font.
    fixed.setFont(FixedFont(12), QTextCharFormat::FontPropertiesAll);
    for (int i = 0; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        const bool listing = line.startsWith(QLatin1Char('\t'));
        const QTextBlockFormat& block = listing ? left : centred;
        const QTextCharFormat& chars = listing ? fixed : plain;
        // A cleared document still holds one empty block. The first line takes it over; inserting
        // a block here too would leave a blank line at the top.
        if (i == 0) {
            cursor.setBlockFormat(block);
            cursor.setBlockCharFormat(chars);
        } else {
            cursor.insertBlock(block, chars);
        }
        // Only the first tab is the listing mark; further tabs stay as indentation.
        cursor.insertText(listing ? line.mid(1) : line, chars);
    }
    // Puts the memo's own cursor at the start and scrolls there, so a new page does not open at
    // the old scroll position.
    memo->moveCursor(QTextCursor::Start);
}

}  // namespace

THelpForm::THelpForm(const std::string& dataFolder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::CustomizeWindowHint),
      DataFolder(dataFolder)
{
    setWindowTitle(QStringLiteral(" Эмулятор ZORVAN"));
    setModal(false);
    // The children are placed by absolute coordinates with no layout, so the size must not change.
    setFixedSize(647, 463);
    setMouseTracking(true);

    UpperLabel = new QLabel(QStringLiteral("Эмулятор Зорван"), this);
    UpperLabel->setGeometry(180, 5, 280, 28);
    UpperLabel->setAlignment(Qt::AlignCenter);
    QFont big = UpperLabel->font();
    big.setPixelSize(24);
    big.setBold(true);
    UpperLabel->setFont(big);

    auto* panel1 = new QFrame(this);
    panel1->setGeometry(16, 36, 120, 385);
    panel1->setFrameStyle(QFrame::Box | QFrame::Plain);
    panel1->setAutoFillBackground(true);
    QPalette tip = panel1->palette();
    // The panel and the labels in it take the tooltip colours through the palette. Highlight later
    // reads the plain caption colour back from this panel.
    tip.setColor(QPalette::Window, tip.color(QPalette::ToolTipBase));
    tip.setColor(QPalette::WindowText, tip.color(QPalette::ToolTipText));
    panel1->setPalette(tip);
    auto* sod = new QLabel(QStringLiteral("Содержание:"), panel1);
    sod->setGeometry(4, 6, 112, 18);
    sod->setAlignment(Qt::AlignCenter);
    QFont sodFont = sod->font();
    sodFont.setBold(true);
    sodFont.setUnderline(true);
    sod->setFont(sodFont);
    for (int i = 0; i < int(PageLabels.size()); ++i) {
        auto* l = new QLabel(QString::fromUtf8(Captions[i]), panel1);
        // Captions are 17 pixels apart: the first starts at 30 and the seventh at 30 + 6 * 17 =
        // 132.
        l->setGeometry(2, 30 + i * 17, 115, 18);
        l->setAlignment(Qt::AlignCenter);
        // A caption too long for one line (bold, as it is highlighted) takes
        // two in the same face; it is the last.
        QFont bold = l->font();
        // Measured in bold because Highlight switches the font later without resizing the label.
        // The limit is 115 - 4 = 111 pixels; a wider caption grows from 18 to 36 pixels high,
        // which only the last one can do without covering a neighbour.
        bold.setBold(true);
        if (QFontMetrics(bold).horizontalAdvance(l->text()) > l->width() - 4) {
            l->setWordWrap(true);
            l->resize(l->width(), 2 * l->height());
        }
        l->setCursor(Qt::PointingHandCursor);
        PageLabels[i] = l;
    }
    auto* image1 = new QLabel(panel1);
    // The top is 385 - 132 - 6 = 247, which leaves 6 pixels under the picture.
    image1->setGeometry(5, 385 - 132 - 6, 110, 132);
    image1->setPixmap(HelpPicture());

    PageText = new QTextEdit(this);
    PageText->setGeometry(136, 36, 489, 385);
    PageText->setReadOnly(true);
    PageText->setLineWrapMode(QTextEdit::WidgetWidth);
    PageText->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette light = PageText->palette();
    light.setColor(QPalette::Base, light.color(QPalette::Midlight));
    PageText->setPalette(light);
    // The text shown until a page is chosen; it also stays if the first page fails to load.
    SetPageLines(PageText, {QString(), QStringLiteral("Эмулятор учебной микроЭВМ Зорван"),
                            QStringLiteral("ZORVAN Emulator v3.02"), QString(),
                            QStringLiteral("Процессор КР580ВМ80А (Intel 8080), системная шина,"),
                            QStringLiteral("видеотерминал ВТА, клавиатура, пульт ПКУ."), QString(),
                            QStringLiteral("Программа, монитор ПЗУ, рисунки и страницы помощи —"),
                            QStringLiteral("проект ZORVAN; C++20 и Qt 6."), QString(),
                            QStringLiteral("Выберите раздел слева.")});

    CloseButton = new QPushButton(QStringLiteral("Закрыть"), this);
    CloseButton->setGeometry(287, 431, 75, 25);
    CloseButton->setCursor(Qt::PointingHandCursor);
    // Buttons in a dialog are auto-default, so Enter would otherwise press this one and hide the
    // window.
    CloseButton->setAutoDefault(false);
    // Hiding keeps the window object and the page last loaded for the next time it is shown.
    connect(CloseButton, &QPushButton::clicked, this, &QWidget::hide);

    // Highlighting follows the mouse over every part of the window.
    for (QWidget* w : findChildren<QWidget*>()) {
        // Without tracking, move events come only while a button is held. The search is recursive
        // and takes in the memo's viewport too, but it finds only children that exist by now, so
        // create new ones above this loop.
        w->setMouseTracking(true);
        w->installEventFilter(this);
    }
    installEventFilter(this);
}

int THelpForm::Highlighted() const { return HighlightedLabel; }

// Makes one caption bold, underlined and blue and resets the others. An index that matches no
// label, such as -1, clears them all.
void THelpForm::Highlight(int index)
{
    // Moves arrive in quick succession; fonts and palettes are touched only when the caption under
    // the mouse changes.
    if (index == HighlightedLabel) return;
    HighlightedLabel = index;
    for (int i = 0; i < int(PageLabels.size()); ++i) {
        QLabel* l = PageLabels[i];
        QFont f = l->font();
        const bool on = i == index;
        f.setBold(on);
        f.setUnderline(on);
        l->setFont(f);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, on ? QColor(Qt::blue) : l->parentWidget()->palette().color(QPalette::WindowText));
        l->setPalette(p);
    }
}

// Returns true only once the memo holds the new page. An index out of range fails silently, while
// a file failure shows a box; in both cases the memo is left as it was.
bool THelpForm::LoadPage(int i)
{
    if (i < 0 || i >= int(PageNames.size())) return false;
    const QString name = QString::fromUtf8(PageNames[i]) + QStringLiteral(".zvh");
    const std::string found = FindDataFile(DataFolder, name.toStdString());
    const QString folder = DataFolder.empty() ? QStringLiteral("bin") : QFile::decodeName(DataFolder.c_str());
    // The path for the error box: the file found, or else the place where it was expected, such as
    // "bin/About.zvh" when DataFolder is empty.
    const QString shown = found.empty() ? folder + QLatin1Char('/') + name : QFile::decodeName(found.c_str());
    QString reason;
    if (found.empty()) {
        reason = QStringLiteral("файл не найден");
    } else {
        QFile file(QFile::decodeName(found.c_str()));
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray bytes = file.readAll();
            // readAll returns whatever it got even when reading breaks off, so the error is
            // checked before the memo is replaced. Failed opens and failed reads both end at the
            // errorString below.
            if (file.error() == QFileDevice::NoError) {
                const std::string text = Cp1251ToUtf8(std::string_view(bytes.constData(), size_t(bytes.size())));
                SetPageLines(PageText, SplitLines(QString::fromStdString(text)));
                return true;
            }
        }
        reason = file.errorString();
    }
    QMessageBox::critical(this, QStringLiteral("Эмулятор Зорван"),
                          QStringLiteral("Не удалось открыть файл помощи %1: %2").arg(shown, reason));
    return false;
}

bool THelpForm::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type t = event->type();
    if (t == QEvent::MouseMove || t == QEvent::Enter) {
        // A move the label ignores goes on to its parents: judge by what lies under the mouse.
        QObject* under = watched;
        if (t == QEvent::MouseMove) {
            // The event's own position is relative to the widget that received it, so the global
            // one is mapped to this window. childAt gives null over bare areas, which matches no
            // label and clears the highlight. For Enter, the widget entered is already the right
            // one.
            const QPoint at = mapFromGlobal(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
            under = childAt(at);
        }
        int over = -1;
        for (int i = 0; i < int(PageLabels.size()); ++i)
            if (under == PageLabels[i]) over = i;
        Highlight(over);
    } else if (t == QEvent::MouseButtonPress) {
        for (int i = 0; i < int(PageLabels.size()); ++i)
            if (watched == PageLabels[i]) {
                // Any mouse button opens the page. Returning true ends the event here, so neither
                // the label nor its parents handle the press.
                LoadPage(i);
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}
