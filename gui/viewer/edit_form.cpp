/*
 * Shows one page of a report document in one of two ways: as coloured text in a read-only editor,
 * or as a drawn page in a scroll area, optionally laid over a .dfb form found beside the report.
 * Open loads the document, resets the page and hit positions, loads the display settings and draws
 * page 1. Every later draw goes through CarregaImagem, which gets the page bytes, builds display
 * lines, writes the page text file and hands off to the text or graphic path. Page changes, caret
 * moves and scale changes go out as signals, and the event filter handles wheel, paging keys and
 * blanked-field tooltips.
 */
#include "gui/viewer/edit_form.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <utility>

#include "core/common/paths.h"
#include "core/render/form_file.h"
#include "core/render/form_overlay.h"
#include "core/render/page_lines.h"
#include "gui/paint/override_cursor.h"
#include "gui/paint/page_painter.h"
#include "gui/paint/qt_conversions.h"
#include "gui/viewer/page_view.h"

namespace vellumark::gui {
namespace {

// Percent steps for scale indices 2 to 6; indices 0 and 1 are fit width and fit height in
// applyScale.
constexpr int kPercentScales[] = {200, 150, 100, 75, 50};
// "Copiar Página" takes each line up to this many characters.
constexpr std::size_t kCopiedLineWidth = 255;

// Creates or truncates the file; a failure in the open, the write or the close all show in the
// returned stream state.
bool writeFile(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

TEditForm::TEditForm(ReportWindowContext context, QWidget* parent)
    : QWidget(parent),
      context_(std::move(context)),
      lines_(std::make_unique<render::PageDisplayLines>()),
      textBox_(new QTextEdit(this)),
      scrollBox_(new QScrollArea(this)),
      canvas_(new QWidget),
      pageDisplay_(new PageView(canvas_)),
      pageBitmap_(new QLabel(canvas_)),
      popup_(new QMenu(this)) {
    // Both views share one layout and only one is visible at a time; setTextMode swaps them.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(textBox_);
    layout->addWidget(scrollBox_);

    textBox_->setReadOnly(true);
    textBox_->setLineWrapMode(QTextEdit::NoWrap);
    textBox_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    textBox_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    textBox_->setContextMenuPolicy(Qt::CustomContextMenu);
    textBox_->hide();
    connect(textBox_, &QTextEdit::cursorPositionChanged, this, &TEditForm::updateCaret);
    // Filters on the editor and its viewport catch tooltips, wheel events and paging keys before
    // the editor handles them.
    textBox_->installEventFilter(this);
    textBox_->viewport()->installEventFilter(this);

    scrollBox_->setWidget(canvas_);
    // The canvas is not resized with the viewport; fitCanvas sizes it to the page so the scroll
    // bars follow the drawn page.
    scrollBox_->setWidgetResizable(false);
    scrollBox_->setBackgroundRole(QPalette::Dark);
    scrollBox_->setContextMenuPolicy(Qt::CustomContextMenu);
    scrollBox_->viewport()->installEventFilter(this);
    scrollBox_->installEventFilter(this);
    pageBitmap_->hide();
    pageBitmap_->installEventFilter(this);
    pageDisplay_->installEventFilter(this);
    pageDisplay_->move(0, 0);
    canvas_->resize(0, 0);

    popup_->addAction(QStringLiteral("Copiar Texto Selecionado"), this, &TEditForm::copySelection);
    popup_->addAction(QStringLiteral("Copiar Página"), this, &TEditForm::copyPage);
    popupTextMode_ =
        popup_->addAction(QStringLiteral("Modo Texto"), this, [this] { setTextMode(!textMode_); });
    popupTextMode_->setCheckable(true);
    printCommand_ = popup_->addAction(QStringLiteral("Imprimir"));
    popupFormCommand_ = popup_->addAction(QStringLiteral("Modo Formulário"));
    popupFormCommand_->setCheckable(true);
    popupFormCommand_->setChecked(true);
    // Enabled only once showGraphicMode finds a form for the report.
    popupFormCommand_->setEnabled(false);
    // Added to this widget as a hidden action and made visible only when a form is in use; its
    // checked state decides whether the form is drawn.
    formCommand_ = new QAction(QStringLiteral("Modo Formulário"), this);
    formCommand_->setCheckable(true);
    formCommand_->setChecked(true);
    formCommand_->setVisible(false);
    addAction(formCommand_);
    popup_->setToolTipsVisible(true);
    // Either command flips the tick of both and draws the page again.
    for (QAction* toggle : {formCommand_, popupFormCommand_}) {
        connect(toggle, &QAction::triggered, this, &TEditForm::setFormMode);
    }
    // Each view opens the same menu at the mouse, mapped to screen coordinates.
    for (QWidget* owner : {static_cast<QWidget*>(textBox_), static_cast<QWidget*>(scrollBox_)}) {
        connect(owner, &QWidget::customContextMenuRequested, this,
                [this, owner](const QPoint& at) { popup_->exec(owner->mapToGlobal(at)); });
    }
}

TEditForm::~TEditForm() = default;

void TEditForm::Open(store::ReportDocument document) {
    OverrideCursor hourglass;
    document_.emplace(std::move(document));
    formPath_ = formFile();
    LastScale = kScale100;
    // Setting PaginaAtu to 0 makes the CarregaImagem call for page 1 a page change, so that page
    // is inflated from the report rather than reread from the cache.
    PaginaAtu = 0;
    positions_.hits = {0, 0, 0, QStringLiteral("1 de 1")};
    // Positions count from 0: a 12-page report gives range 0 to 11 and the label "1 de 12".
    positions_.pages = {0, Paginas() - 1, 0, QStringLiteral("1 de %1").arg(Paginas())};
    scrollBox_->horizontalScrollBar()->setValue(0);
    scrollBox_->verticalScrollBar()->setValue(0);
    InicializaFontes();
    // The page is laid out to the window's size, so the window must have it first.
    if (QWidget* window = parentWidget(); window && window->layout()) window->layout()->activate();
    layout()->activate();
    CarregaImagem(false, 1);
}

int TEditForm::Paginas() const {
    return document_ ? document_->Paginas() : 0;
}

std::filesystem::path TEditForm::pageTextFile() const {
    return document_ ? document_->workFiles().pageTextFile() : std::filesystem::path();
}

std::filesystem::path TEditForm::pageCacheFile() const {
    return document_ ? document_->workFiles().pageCacheFile() : std::filesystem::path();
}

std::optional<std::filesystem::path> TEditForm::formFile() const {
    // Remote documents never use a form. Otherwise the form is the report's stem with .dfb,
    // matched without regard to case in the same folder, so REL01.DAT finds rel01.DFB.
    if (!document_ || document_->remote()) return std::nullopt;
    std::filesystem::path data = common::pathFromOutside(document_->Filename());
    return common::findFileIgnoringCase(data.parent_path(), data.stem().string() + ".dfb");
}

const render::Page& TEditForm::shownPage() const {
    return pageDisplay_->page();
}

QImage TEditForm::shownPageImage() const {
    return pageDisplay_->renderImage();
}

QImage TEditForm::pageBitmap() const {
    return pageBitmap_->pixmap().toImage();
}

void TEditForm::InicializaFontes() {
    render::DisplaySettings settings;  // "Courier New" 8 for both fonts, white bands
    std::error_code error;
    std::filesystem::create_directories(common::userConfigDirectory(), error);
    std::filesystem::create_directories(common::userDataDirectory(), error);
    // Missing settings are created from the defaults above. On failure the message is shown and
    // settings is used as it stands.
    auto status = render::loadOrCreateDisplaySettings(context_.settingsDirectory, settings);
    if (!status) showMessage(status.error().message);
    // Only the screen font stays on this form; the printer font and band colour go into context_,
    // where CarregaImagem reads the band colour.
    Video = settings.video;
    context_.displaySettings.printer = settings.printer;
    context_.displaySettings.bandColour = settings.bandColour;
}

// what is the message prefix, and the file's path is appended to it.
bool TEditForm::writeWorkFile(const std::filesystem::path& file, std::string_view bytes,
                              const char* what) {
    if (writeFile(file, bytes)) return true;
    showMessage(std::string(what) + file.string());
    return false;
}

// Yields the bytes for pagAtu and makes it the current page. A false result means a message was
// shown and nothing is drawn.
bool TEditForm::readPageBytes(int pagAtu, std::string& bytes) {
    // With masking rules the clear page stays in memory, never in a file others may find.
    const bool heldInMemory = static_cast<bool>(context_.blocker);
    if (pagAtu == PaginaAtu) {
        // A redraw of the page shown: the page kept, never the report.
        if (heldInMemory) {
            bytes = heldPage_;
            return true;
        }
        std::ifstream in(pageCacheFile(), std::ios::binary);
        std::ostringstream content;
        if (in) content << in.rdbuf();
        bytes = std::move(content).str();
        // A missing cache file reports the read error too, since the stream is then false.
        if (!in || in.bad()) {
            showMessage("Erro de leitura do arquivo auxiliar " + pageCacheFile().string());
            return false;
        }
        return true;
    }
    // PaginaAtu changes before inflation, so a page that fails still counts as the one shown.
    PaginaAtu = pagAtu;
    bytes.clear();
    // Page numbers outside 1 to Paginas() give an empty page with no message.
    if (pagAtu >= 1 && pagAtu <= Paginas()) {
        // A page that does not inflate shows empty after its message.
        if (auto status = document_->inflatedPage(pagAtu, bytes); !status) {
            showMessage(status.error().message);
            bytes.clear();
        }
    }
    if (heldInMemory) {
        heldPage_ = bytes;
        return true;
    }
    return writeWorkFile(pageCacheFile(), bytes, "Erro de gravação do arquivo auxiliar ");
}

void TEditForm::CarregaImagem(bool marca, int pagAtu) {
    if (!document_) return;
    std::string bytes;
    if (!readPageBytes(pagAtu, bytes)) return;

    render::DisplayLineOptions options = pageLineOptions();
    options.bandColour = context_.displaySettings.bandColour;
    options.marca = marca;
    // Hits are passed only when marking, so a redraw without marks draws none.
    if (marca) options.hits = pageHits_;
    *lines_ = render::buildDisplayLines(bytes, options);
    // Service blanks apply only without a blocker, since with one the line options already carry
    // it. Rows beyond the shorter of the two lists are ignored.
    if (serviceBlanks_ && !context_.blocker) {
        const std::vector<std::vector<render::ColumnSpan>> blanked = serviceBlanks_(pagAtu);
        const std::size_t count =
            std::min(blanked.size(), static_cast<std::size_t>(lines_->lineCount()));
        for (std::size_t i = 0; i < count; ++i) lines_->ArrPag[i].blanked = blanked[i];
    }
    // Kept so redraw repeats the same marking choice.
    MarcaAtu = lines_->MarcaAtu;
    if (lines_->lineLimitExceeded) showMessage(std::string(render::kLineLimitMessage));
    if (lines_->budgetExceeded) showMessage(render::pageBudgetMessage(pagAtu));
    // If the page text cannot be written the draw stops, and the views keep the previous page.
    if (!writeWorkFile(pageTextFile(), lines_->pageText,
                       "Erro de gravação do arquivo de impressão ")) {
        return;
    }
    // The find mark is taken here, once, by whichever mode draws the page.
    std::optional<render::FindMark> mark = std::exchange(findMark_, std::nullopt);
    if (textMode_) {
        showTextMode(mark);
    } else {
        showGraphicMode(mark);
    }
    emit pageRendered();
}

QFont TEditForm::zoomedScreenFont() const {
    QFont font = toQFont(Video);
    // The zoom offset applies only while the size stays positive: 8 points with ZoomLevel -9 keeps
    // 8.
    if (Video.pointSize + ZoomLevel > 0) font.setPointSize(Video.pointSize + ZoomLevel);
    return font;
}

void TEditForm::showTextMode(std::optional<render::FindMark> mark) {
    pageBitmap_->hide();
    pageDisplay_->hide();
    textBox_->clear();
    textBox_->setFont(zoomedScreenFont());
    // A find mark outside the page's lines is ignored.
    if (mark && mark->line >= 0 && mark->line <= lines_->ILinha) {
        lines_->ArrPag[static_cast<std::size_t>(mark->line)].TemPesquisa = true;
    }
    QTextCursor cursor(textBox_->document());
    std::optional<int> firstMarked;
    // ILinha is the last line index, so the loop includes it.
    for (int i = 0; i <= lines_->ILinha; ++i) {
        const render::TgArrPag& line = lines_->ArrPag[static_cast<std::size_t>(i)];
        QTextCharFormat format;
        format.setForeground(toQColor(line.TemPesquisa ? render::kRed : line.CorDaFonte));
        // Blocks are inserted only between lines, so each block number equals its line index.
        if (i > 0) cursor.insertBlock();
        const int start = cursor.position();
        cursor.insertText(fromCp1252(line.LinhaRel), format);
        // Blanked fields take the tint the drawn page gives them; the text stays blank.
        for (const render::ColumnSpan& span : line.blanked) {
            QTextCursor field(textBox_->document());
            // Columns count from 1: a span with first 5 and count 3 covers offsets 4 to 6 from the
            // line start, clipped at the line's end.
            field.setPosition(start + span.first - 1);
            field.setPosition(std::min(start + span.first - 1 + span.count, cursor.position()),
                              QTextCursor::KeepAnchor);
            QTextCharFormat tint;
            tint.setBackground(toQColor(render::kBlankedTint));
            field.mergeCharFormat(tint);
        }
        if (line.TemPesquisa && !firstMarked) firstMarked = i;
    }
    // The caret goes to the first marked line: where the occurrence starts when it is the
    // found line, else to the line's start. The status bar then shows that line and column.
    QTextCursor place(textBox_->document());
    if (firstMarked) {
        const QTextBlock block = textBox_->document()->findBlockByNumber(*firstMarked);
        const int column = mark && mark->line == *firstMarked ? mark->column - 1 : 0;
        // Clamping keeps the caret inside the block, so a mark past the text lands at the line's
        // end.
        place.setPosition(block.position() + std::clamp(column, 0, block.length() - 1));
    }
    textBox_->setTextCursor(place);
    textBox_->setFocus();
    updateCaret();
}

// Gathers the viewport size, search field positions and shared metrics that both graphic builders
// need.
render::GraphicPageInput TEditForm::graphicInput(const render::FontSpec& font) const {
    render::GraphicPageInput input;
    input.screenFont = font;
    input.viewWidth = scrollBox_->viewport()->width();
    input.viewHeight = scrollBox_->viewport()->height();
    input.fieldPositions = fieldPositions_;
    input.metrics = &metrics_;
    return input;
}

void TEditForm::showGraphicMode(std::optional<render::FindMark> mark) {
    pageBitmap_->hide();
    Mascara = false;
    const render::FontSpec screenFont = render::makeFont(Video.name, Video.pointSize, Video.style);
    std::optional<int> scrollTo;
    // The form is used only when a .dfb was found for a local report and form mode is ticked.
    if (formPath_ && formCommand_->isChecked()) {
        formCommand_->setVisible(true);
        popupFormCommand_->setEnabled(true);
        scrollTo = showOnForm(*formPath_, screenFont);
        // If the form cannot be loaded or placed, its message is shown, the previous page stays
        // displayed and Mascara stays false.
        if (!scrollTo) return;
        Mascara = true;
    } else {
        render::GraphicPageInput input = graphicInput(screenFont);
        input.tintBlanked = true;
        render::GraphicPage page = render::buildGraphicPage(*lines_, input, mark);
        pageDisplay_->setPage(std::move(page.page));
        blankedOnDisplay_ = std::move(page.blankedAreas);
        scrollTo = page.verticalScroll;
    }
    pageDisplay_->show();
    // The scale is reapplied for each new page because page size can change, and the vertical
    // scroll is set after it so it applies to the resized canvas.
    applyScale(LastScale);
    emit scaleApplied(LastScale);
    scrollBox_->verticalScrollBar()->setValue(*scrollTo);
}

std::optional<int> TEditForm::showOnForm(const std::filesystem::path& formPath,
                                         const render::FontSpec& screenFont) {
    // The form file is loaded once and reused for later pages.
    if (!form_) {
        auto form = render::loadFormFile(formPath);
        if (!form) {
            showMessage(form.error().message);
            return std::nullopt;
        }
        form_ = std::move(*form);
    }
    render::FormOverlayInput input;
    input.report133CC = document_->flags().report133CC;
    input.screenFont = screenFont;
    input.viewHeight = scrollBox_->viewport()->height();
    input.metrics = &metrics_;
    input.tintBlanked = true;
    auto placed = render::placeLinesOnForm(*lines_, *form_, input);
    if (!placed) {
        showMessage(placed.error().message);
        return std::nullopt;
    }
    // Placement messages are shown even when placement succeeds.
    for (const std::string& message : placed->messages) showMessage(message);
    pageDisplay_->setPage(std::move(placed->page));
    blankedOnDisplay_ = std::move(placed->blankedAreas);
    return placed->verticalScroll;
}

void TEditForm::showPage(int page, bool marks) {
    // Saving unsaved work draws the page shown again; a find mark waits for the new page.
    std::optional<render::FindMark> pending = std::exchange(findMark_, std::nullopt);
    emit leavingPage();
    findMark_ = pending;
    // Positions count from 0 while the label counts from 1: page 3 of 10 stores 2 and "3 de 10".
    positions_.pages.position = page - 1;
    CarregaImagem(marks, page);
    positions_.pages.label = QStringLiteral("%1 de %2").arg(page).arg(Paginas());
    emit pageShown(page);
}

void TEditForm::redraw() {
    // Redraws the current page with the current marking; the bytes come from memory or the cache
    // file, not from the report.
    CarregaImagem(MarcaAtu, PaginaAtu);
}

void TEditForm::setScale(int index) {
    // An out-of-range index is ignored and leaves LastScale unchanged.
    if (index < 0 || index >= kScaleCount) return;
    LastScale = index;
    applyScale(index);
}

void TEditForm::applyScale(int index) {
    // The fit modes measure the viewport at call time, so they must be reapplied after it resizes.
    if (index == 0) {
        pageDisplay_->setScale(ScaleMode::kFitWidth, 100, scrollBox_->viewport()->size());
    } else if (index == 1) {
        pageDisplay_->setScale(ScaleMode::kFitHeight, 100, scrollBox_->viewport()->size());
    } else if (index >= 2 && index < kScaleCount) {
        pageDisplay_->setScale(ScaleMode::kPercent, kPercentScales[index - 2], {});
    }
    fitCanvas();
}

void TEditForm::fitCanvas() {
    // The canvas covers whichever of the drawn page and the bitmap is shown, or the larger if both
    // are; with neither shown it shrinks to nothing.
    QSize size = pageDisplay_->isVisibleTo(canvas_) ? pageDisplay_->size() : QSize();
    if (pageBitmap_->isVisibleTo(canvas_)) size = size.expandedTo(pageBitmap_->size());
    canvas_->resize(size);
}

void TEditForm::setTextMode(bool text) {
    textMode_ = text;
    textBox_->setVisible(text);
    scrollBox_->setVisible(!text);
    if (!text) pageDisplay_->show();
    popupTextMode_->setChecked(text);
    emit textModeChanged(text);
    // The redraw follows the signal, so listeners learn the mode before the page is drawn in it.
    OverrideCursor hourglass;
    redraw();
}

void TEditForm::zoomBy(int step) {
    ZoomLevel += step;
    // ZoomLevel always moves, but the editor font stops above 0 points: an 8-point font stepped by
    // -8 keeps 8.
    FastImageReload();
    QFont font = textBox_->font();
    if (font.pointSize() + step <= 0) return;
    font.setPointSize(font.pointSize() + step);
    textBox_->setFont(font);
}

void TEditForm::resetZoom() {
    ZoomLevel = 0;
    FastImageReload();
    QFont font = textBox_->font();
    // Reset restores the configured size directly rather than undoing the steps.
    font.setPointSize(Video.pointSize);
    textBox_->setFont(font);
}

void TEditForm::setScreenFont(const render::FontSetting& font) {
    Video = font;
    redraw();
}

void TEditForm::setFormMode(bool on) {
    // Both actions are set whichever one fired, so their ticks stay alike.
    formCommand_->setChecked(on);
    popupFormCommand_->setChecked(on);
    redraw();
}

void TEditForm::setServiceBlanks(ServiceBlanks blanks) {
    serviceBlanks_ = std::move(blanks);
    redraw();
}

void TEditForm::setFindMark(const render::FindMark& mark) {
    findMark_ = mark;
}

void TEditForm::setSearchMarks(std::vector<render::LineHit> hits,
                               const render::FieldPositionTable& fieldPositions) {
    // Stored for the next marked draw; nothing is redrawn here.
    pageHits_ = std::move(hits);
    fieldPositions_ = fieldPositions;
}

void TEditForm::setHitPositions(const ScrollState& state) {
    positions_.hits = state;
    emit hitPositionChanged();
}

render::DisplayLineOptions TEditForm::pageLineOptions() const {
    return render::displayLineOptionsFor(document_->flags(), context_.blocker);
}

void TEditForm::copyPage() {
    // The display lines as shown: masked, one per line, overprints as drawn.
    QStringList copied;
    for (int i = 0; i <= lines_->ILinha; ++i) {
        const std::string& line = lines_->ArrPag[static_cast<std::size_t>(i)].LinhaRel;
        copied.append(fromCp1252(std::string_view(line).substr(0, kCopiedLineWidth)));
    }
    // Lines are joined with CRLF between them, with none after the last.
    QApplication::clipboard()->setText(copied.join(QStringLiteral("\r\n")));
}

void TEditForm::copySelection() {
    textBox_->copy();
}

// Renders the page at 1:1 into the bitmap label at the zoomed font. Mascara is cleared because
// this path never draws the form.
void TEditForm::FastImageReload() {
    Mascara = false;
    const int points =
        Video.pointSize + ZoomLevel > 0 ? Video.pointSize + ZoomLevel : Video.pointSize;
    // The same page model as graphic mode, at the zoomed font; the find mark is drawn by
    // CarregaImagem alone.
    std::optional<render::FindMark> noMark;
    render::GraphicPageInput input =
        graphicInput(render::makeFont(Video.name, points, Video.style));
    input.tintBlanked = true;
    render::GraphicPage page = render::buildGraphicPage(*lines_, input, noMark);
    blankedOnBitmap_ = std::move(page.blankedAreas);
    const QImage image = renderPage(page.page, 1.0);
    pageBitmap_->setPixmap(QPixmap::fromImage(image));
    pageBitmap_->resize(image.size());
    fitCanvas();
    emit pageBitmapRedrawn(image.size());
    // The view moves only when there is a scroll target: back to the left edge, then down to the
    // marked line.
    if (page.scrollTarget) {
        QScrollBar* horizontal = scrollBox_->horizontalScrollBar();
        horizontal->setValue(0);
        scrollBox_->verticalScrollBar()->setValue(page.verticalScroll);
        // The first marked line's hit fields come into view from the left.
        const int viewWidth = scrollBox_->viewport()->width();
        if (page.fieldsRightEnd && *page.fieldsRightEnd > viewWidth)
            horizontal->setValue(*page.fieldsRightEnd - viewWidth / 2);
    }
    // Lets the new pixmap paint without handling user input in between.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// Copies the page now on the display into the bitmap at scale 1 together with its blanked areas,
// and returns the image size.
QSize TEditForm::MoveDFActiveParaImage1() {
    const QImage image = renderPage(pageDisplay_->page(), 1.0);
    // At 1:1 the drawn page's blanked fields lie where they lie on the display.
    blankedOnBitmap_ = blankedOnDisplay_;
    pageBitmap_->setPixmap(QPixmap::fromImage(image));
    pageBitmap_->move(0, 0);
    pageBitmap_->resize(image.size());
    return image.size();
}

// Swaps the display for its bitmap copy, raised above it, and refits the canvas.
QSize TEditForm::showPageImage() {
    const QSize size = MoveDFActiveParaImage1();
    pageDisplay_->hide();
    pageBitmap_->show();
    pageBitmap_->raise();
    fitCanvas();
    return size;
}

// Builds a page model for other lines at the unzoomed screen font, over the form when the shown
// page uses one. If placement fails it quietly falls back to the plain page.
render::Page TEditForm::pageModelFor(const render::PageDisplayLines& lines) {
    const render::FontSpec screenFont = render::makeFont(Video.name, Video.pointSize, Video.style);
    if (Mascara && form_) {
        render::FormOverlayInput input;
        input.report133CC = document_->flags().report133CC;
        input.screenFont = screenFont;
        input.viewHeight = scrollBox_->viewport()->height();
        // The form was placed once already for the page shown; its messages were shown then.
        if (auto placed = render::placeLinesOnForm(lines, *form_, input))
            return std::move(placed->page);
    }
    std::optional<render::FindMark> noMark;
    return render::buildGraphicPage(lines, graphicInput(screenFont), noMark).page;
}

void TEditForm::updateCaret() {
    if (!textMode_) return;
    const QTextCursor cursor = textBox_->textCursor();
    emit caretMoved(cursor.blockNumber() + 1, cursor.positionInBlock() + 1);
}

bool TEditForm::turnPageAtEdge(QScrollBar& bar, int step) {
    // A turn is asked for only when the bar already sits at the edge in the step's direction;
    // otherwise false lets normal scrolling happen.
    if (step > 0 ? bar.value() < bar.maximum() : bar.value() > bar.minimum()) return false;
    const int before = PaginaAtu;
    emit pageTurnWanted(step);
    // Going back, the reader goes on from the previous page's end, as document viewers do.
    if (step < 0 && PaginaAtu != before) {
        if (textMode_) textBox_->moveCursor(QTextCursor::End);
        bar.setValue(bar.maximum());
    }
    return true;
}

// Maps a viewport point to the 1-based column of the line under it and tests that column against
// the line's blanked spans.
bool TEditForm::blankedInTextAt(QPoint viewportPosition) const {
    const QTextCursor cursor = textBox_->cursorForPosition(viewportPosition);
    const int line = cursor.blockNumber();
    if (line < 0 || line > lines_->ILinha) return false;
    // The cursor falls between characters; the character under the mouse is the one on the
    // side the mouse is.
    int column = cursor.positionInBlock() + 1;
    // A cursor at offset 4 whose left edge is right of the mouse means the mouse is over the
    // fourth character, column 4 rather than 5.
    if (textBox_->cursorRect(cursor).left() > viewportPosition.x()) --column;
    for (const render::ColumnSpan& span : lines_->ArrPag[static_cast<std::size_t>(line)].blanked) {
        if (column >= span.first && column < span.first + span.count) return true;
    }
    return false;
}

bool TEditForm::showBlockedFieldHint(QObject* watched, const QHelpEvent& event) {
    bool blanked = false;
    auto anyContains = [](const std::vector<render::PageArea>& areas, QPointF at) {
        return std::any_of(areas.begin(), areas.end(), [at](const render::PageArea& area) {
            return area.contains(static_cast<int>(at.x()), static_cast<int>(at.y()));
        });
    };
    if (watched == pageDisplay_) {
        // The display draws at a scale, so the point is divided back to page coordinates; the
        // bitmap is always 1:1.
        blanked = anyContains(blankedOnDisplay_, QPointF(event.pos()) / pageDisplay_->scale());
    } else if (watched == pageBitmap_) {
        blanked = anyContains(blankedOnBitmap_, QPointF(event.pos()));
    } else if (watched == textBox_->viewport()) {
        blanked = blankedInTextAt(event.pos());
    }
    // Returning false lets the watched widget handle the tooltip as usual.
    if (!blanked) {
        QToolTip::hideText();
        return false;
    }
    QToolTip::showText(event.globalPos(), QString::fromUtf8(render::kBlockedFieldHint),
                       static_cast<QWidget*>(watched));
    return true;
}

bool TEditForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ToolTip &&
        showBlockedFieldHint(watched, *static_cast<QHelpEvent*>(event))) {
        return true;
    }
    // The editor and its viewport use the editor's bar, and every other watched widget uses the
    // scroll area's.
    const bool text = watched == textBox_ || watched == textBox_->viewport();
    QScrollBar& bar = text ? *textBox_->verticalScrollBar() : *scrollBox_->verticalScrollBar();
    if (event->type() == QEvent::Wheel &&
        (watched == scrollBox_->viewport() || watched == textBox_->viewport())) {
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        // Wheel down, a negative delta, turns forward when the view is at the bottom.
        if (delta != 0 && turnPageAtEdge(bar, delta < 0 ? 1 : -1)) return true;
        // In text mode the editor scrolls itself; in graphic mode the scroll area moves by 10 per
        // wheel event and never below 0.
        if (text) return false;
        if (delta < 0) {
            bar.setValue(bar.value() + 10);
        } else if (delta > 0 && bar.value() > 0) {
            bar.setValue(bar.value() - 10);
        }
        return true;
    }
    if (watched == textBox_ && event->type() == QEvent::ShortcutOverride) {
        // Ctrl+Home and Ctrl+End are the frame's first and last page, not the text's ends.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::ControlModifier &&
            (key->key() == Qt::Key_Home || key->key() == Qt::Key_End)) {
            // Swallowing the override keeps the editor from claiming these keys, so the shortcuts
            // fire instead.
            return true;
        }
    }
    if ((watched == textBox_ || watched == scrollBox_) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier) {
            // Paging keys turn the page only at an edge; elsewhere false lets the view page
            // normally.
            if (key->key() == Qt::Key_PageDown) return turnPageAtEdge(bar, 1);
            if (key->key() == Qt::Key_PageUp) return turnPageAtEdge(bar, -1);
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TEditForm::closeEvent(QCloseEvent* event) {
    // leavingPage is sent while the document is still open, so listeners can still act on it.
    emit leavingPage();
    emit closing(this);
    // The work files go with the document, the held page with the window.
    document_.reset();
    heldPage_.clear();
    event->accept();
}

}  // namespace vellumark::gui
