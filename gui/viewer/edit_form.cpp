#include "gui/viewer/edit_form.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <fstream>
#include <sstream>

#include "core/common/paths.h"
#include "core/render/form_file.h"
#include "core/render/form_overlay.h"
#include "gui/viewer/frame_actions.h"
#include "gui/viewer/frame_form.h"
#include "gui/viewer/override_cursor.h"
#include "gui/viewer/page_view.h"
#include "gui/viewer/qt_conversions.h"
#include "gui/viewer/qt_interaction.h"

namespace vellumark::gui {
namespace {

constexpr int kPercentScales[] = {200, 150, 100, 75, 50};

bool writeFile(const std::filesystem::path& file, std::string_view bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

TEditForm::TEditForm(TFrameForm& frame, QWidget* parent)
    : QWidget(parent),
      frame_(frame),
      lines_(std::make_unique<render::PageDisplayLines>()),
      memo_(new QTextEdit(this)),
      scrollBox_(new QScrollArea(this)),
      canvas_(new QWidget),
      display_(new PageView(canvas_)),
      image1_(new QLabel(canvas_)),
      popup_(new QMenu(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memo_);
    layout->addWidget(scrollBox_);

    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QTextEdit::NoWrap);
    memo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memo_->setContextMenuPolicy(Qt::CustomContextMenu);
    memo_->hide();
    connect(memo_, &QTextEdit::cursorPositionChanged, this, &TEditForm::updateCaretLabel);

    scrollBox_->setWidget(canvas_);
    scrollBox_->setWidgetResizable(false);
    scrollBox_->setBackgroundRole(QPalette::Dark);
    scrollBox_->setContextMenuPolicy(Qt::CustomContextMenu);
    scrollBox_->viewport()->installEventFilter(this);
    image1_->hide();
    display_->move(0, 0);
    canvas_->resize(0, 0);

    const FrameActions& actions = frame_.actions();
    popup_->addAction(QStringLiteral("Copiar Texto Selecionado"), actions.copiarSelecionado,
                      &QAction::trigger);
    popup_->addAction(QStringLiteral("Copiar Página"), actions.copiarPagina, &QAction::trigger);
    popupModoTexto_ =
        popup_->addAction(QStringLiteral("Modo Texto"), actions.modoTexto, &QAction::trigger);
    popupModoTexto_->setCheckable(true);
    QAction* print = popup_->addAction(QStringLiteral("Imprimir"));
    print->setEnabled(false);
    print->setToolTip(notAvailableYetHint());
    ComFormulrio2 = popup_->addAction(QStringLiteral("Modo Formulário"));
    ComFormulrio2->setCheckable(true);
    ComFormulrio2->setChecked(true);
    ComFormulrio2->setEnabled(false);
    ComFormulrio1 = new QAction(QStringLiteral("Modo Formulário"), this);
    ComFormulrio1->setCheckable(true);
    ComFormulrio1->setChecked(true);
    ComFormulrio1->setVisible(false);
    addAction(ComFormulrio1);
    popup_->setToolTipsVisible(true);
    for (QAction* toggle : {ComFormulrio1, ComFormulrio2}) {
        connect(toggle, &QAction::triggered, this, &TEditForm::toggleFormMode);
    }
    for (QWidget* owner : {static_cast<QWidget*>(memo_), static_cast<QWidget*>(scrollBox_)}) {
        connect(owner, &QWidget::customContextMenuRequested, this,
                [this, owner](const QPoint& at) { popup_->exec(owner->mapToGlobal(at)); });
    }
}

TEditForm::~TEditForm() = default;

bool TEditForm::Open(const QString& fileName, bool ehRemoto) {
    OverrideCursor hourglass;
    if (ehRemoto) {
        frame_.interaction().showMessage(notAvailableYetHint().toStdString());
        return false;
    }
    store::StoreSession* session = frame_.storeSession();
    if (!session) return false;
    auto opened =
        store::ReportDocument::open(std::filesystem::path(fileName.toStdString()), *session);
    if (!opened) {
        frame_.interaction().showMessage(opened.error().message);
        return false;
    }
    document_.emplace(std::move(*opened));
    LastScale = frame_.scale100();
    PaginaAtu = 0;
    scrollBox_->horizontalScrollBar()->setValue(0);
    scrollBox_->verticalScrollBar()->setValue(0);
    InicializaFontes();
    // The page is laid out to the window's size, so the window must have it first.
    if (QWidget* window = parentWidget()) window->layout() ? window->layout()->activate() : false;
    layout()->activate();
    CarregaImagem(false, 1);
    return true;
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
    if (!document_ || document_->remote()) return std::nullopt;
    std::filesystem::path data = common::pathFromOutside(document_->Filename());
    return common::findFileIgnoringCase(data.parent_path(), data.stem().string() + ".dfb");
}

std::string TEditForm::blockedLine(const std::string& line, int number) const {
    return render::applyBlocking(blocker, line, number);
}

void TEditForm::offerToSaveAnnotations() {
    if (onLeavingPage) onLeavingPage(*this);
}

void TEditForm::InicializaFontes() {
    render::DisplaySettings settings;  // "Courier New" 8 for both fonts, white bands
    std::error_code error;
    std::filesystem::create_directories(common::userConfigDirectory(), error);
    std::filesystem::create_directories(common::userDataDirectory(), error);
    auto status = render::loadOrCreateDisplaySettings(frame_.settingsDirectory(), settings);
    if (!status) frame_.interaction().showMessage(status.error().message);
    Video = settings.video;
    frame_.displaySettings().printer = settings.printer;
    frame_.displaySettings().bandColour = settings.bandColour;
}

bool TEditForm::readPageBytes(int pagAtu, std::string& bytes) {
    if (pagAtu == PaginaAtu) {
        // A redraw of the page shown: the page cache, never the report.
        std::ifstream in(pageCacheFile(), std::ios::binary);
        std::ostringstream content;
        if (in) content << in.rdbuf();
        bytes = std::move(content).str();
        if (!in || in.bad()) {
            frame_.interaction().showMessage("Erro de leitura do arquivo auxiliar " +
                                             pageCacheFile().string());
            return false;
        }
        return true;
    }
    PaginaAtu = pagAtu;
    bytes.clear();
    if (pagAtu >= 1 && pagAtu <= Paginas()) {
        // A page that does not inflate shows empty after its message.
        if (auto status = document_->inflatedPage(pagAtu, bytes); !status) {
            frame_.interaction().showMessage(status.error().message);
            bytes.clear();
        }
    }
    if (!writeFile(pageCacheFile(), bytes)) {
        frame_.interaction().showMessage("Erro de gravação do arquivo auxiliar " +
                                         pageCacheFile().string());
        return false;
    }
    return true;
}

void TEditForm::CarregaImagem(bool marca, int pagAtu) {
    if (!document_) return;
    std::string bytes;
    if (!readPageBytes(pagAtu, bytes)) return;
    JJJ = static_cast<long long>(bytes.size());

    render::DisplayLineOptions options;
    options.comprimeBrancos = document_->flags().comprimeBrancos;
    options.report133CC = document_->flags().report133CC;
    options.bandColour = frame_.displaySettings().bandColour;
    options.marca = marca;
    if (marca) options.hits = pageHits;
    *lines_ = render::buildDisplayLines(bytes, options);
    MarcaAtu = lines_->MarcaAtu;
    if (lines_->lineLimitExceeded) {
        frame_.interaction().showMessage(std::string(render::kLineLimitMessage));
    }
    if (!writeFile(pageTextFile(), lines_->pageText)) {
        frame_.interaction().showMessage("Erro de gravação do arquivo de impressão " +
                                         pageTextFile().string());
        return;
    }
    FezAnotacoesGraficas = false;
    FezAnotacoesDeTexto = false;

    if (isTextMode()) {
        showTextMode();
    } else {
        showGraphicMode();
    }
}

QFont TEditForm::zoomedScreenFont() const {
    QFont font = toQFont(Video);
    if (Video.pointSize + ZoomLevel > 0) font.setPointSize(Video.pointSize + ZoomLevel);
    return font;
}

void TEditForm::showTextMode() {
    image1_->hide();
    display_->hide();
    memo_->clear();
    memo_->setFont(zoomedScreenFont());
    QTextCursor cursor(memo_->document());
    std::optional<long long> caret;
    long long total = 0;
    for (int i = 0; i <= lines_->ILinha; ++i) {
        render::TgArrPag& line = lines_->ArrPag[static_cast<std::size_t>(i)];
        if (findMark && findMark->line == i) {
            line.TemPesquisa = true;
            findMark.reset();
        }
        QTextCharFormat format;
        format.setForeground(toQColor(line.TemPesquisa ? render::kRed : line.CorDaFonte));
        const std::string text = blockedLine(line.LinhaRel, i + 1);
        if (i > 0) cursor.insertBlock();
        cursor.insertText(fromCp1252(text), format);
        total += static_cast<long long>(text.size());
        if (line.TemPesquisa && !caret) caret = 1 + total;
    }
    // The caret goes to 1 + the length of the lines up to the first marked one, breaks not
    // counted, as the report system places it.
    QTextCursor place(memo_->document());
    const long long last = memo_->document()->characterCount() - 1;
    place.setPosition(static_cast<int>(std::min(caret.value_or(0), last)));
    memo_->setTextCursor(place);
    memo_->setFocus();
    updateCaretLabel();
}

void TEditForm::showGraphicMode() {
    image1_->hide();
    Mascara = false;
    const render::FontSpec screenFont = render::makeFont(Video.name, Video.pointSize, Video.style);
    std::optional<int> scrollTo;
    if (auto form = formFile(); form && ComFormulrio1->isChecked()) {
        ComFormulrio1->setVisible(true);
        ComFormulrio2->setEnabled(true);
        scrollTo = showOnForm(*form, screenFont);
        if (!scrollTo) return;
        Mascara = true;
    } else {
        render::GraphicPageInput input;
        input.screenFont = screenFont;
        input.viewWidth = scrollBox_->viewport()->width();
        input.viewHeight = scrollBox_->viewport()->height();
        input.fieldPositions = fieldPositions;
        input.blocker = blocker;
        render::GraphicPage page = render::buildGraphicPage(*lines_, input, findMark);
        display_->setPage(std::move(page.page));
        scrollTo = page.verticalScroll;
    }
    display_->show();
    // The window's own scale, applied as the frame's command would.
    if (LastScale) {
        LastScale->setChecked(true);
        applyScale(static_cast<int>(frame_.actions().scales.indexOf(LastScale)));
    }
    scrollBox_->verticalScrollBar()->setValue(*scrollTo);
}

std::optional<int> TEditForm::showOnForm(const std::filesystem::path& formPath,
                                         const render::FontSpec& screenFont) {
    auto form = render::loadFormFile(formPath);
    if (!form) {
        frame_.interaction().showMessage(form.error().message);
        return std::nullopt;
    }
    render::FormOverlayInput input;
    input.report133CC = document_->flags().report133CC;
    input.screenFont = screenFont;
    input.viewHeight = scrollBox_->viewport()->height();
    input.blocker = blocker;
    auto placed = render::placeLinesOnForm(*lines_, *form, input);
    if (!placed) {
        frame_.interaction().showMessage(placed.error().message);
        return std::nullopt;
    }
    for (const std::string& message : placed->messages) frame_.interaction().showMessage(message);
    display_->setPage(std::move(placed->page));
    return placed->verticalScroll;
}

void TEditForm::applyScale(int index) {
    if (index < 0) return;
    if (index == 0) {
        display_->setScale(ScaleMode::kFitWidth, 100, scrollBox_->viewport()->size());
    } else if (index == 1) {
        display_->setScale(ScaleMode::kFitHeight, 100, scrollBox_->viewport()->size());
    } else if (index - 2 < static_cast<int>(std::size(kPercentScales))) {
        display_->setScale(ScaleMode::kPercent, kPercentScales[index - 2], {});
    }
    fitCanvas();
}

void TEditForm::fitCanvas() {
    QSize size = display_->isVisibleTo(canvas_) ? display_->size() : QSize();
    if (image1_->isVisibleTo(canvas_)) size = size.expandedTo(image1_->size());
    canvas_->resize(size);
}

bool TEditForm::isTextMode() const {
    return textMode_;
}

void TEditForm::setTextMode(bool text) {
    textMode_ = text;
    memo_->setVisible(text);
    scrollBox_->setVisible(!text);
    if (!text) display_->show();
    popupModoTexto_->setChecked(text);
    frame_.actions().modoTexto->setChecked(text);
}

void TEditForm::growTextFont(int step) {
    QFont font = memo_->font();
    if (font.pointSize() + step <= 0) return;
    font.setPointSize(font.pointSize() + step);
    memo_->setFont(font);
}

void TEditForm::resetTextFont() {
    QFont font = memo_->font();
    font.setPointSize(Video.pointSize);
    memo_->setFont(font);
}

void TEditForm::FastImageReload() {
    Mascara = false;
    const QFont font = zoomedScreenFont();
    const QFontMetrics metrics(font);
    const int count = lines_->ILinha + 1;
    std::vector<QString> texts;
    texts.reserve(static_cast<std::size_t>(count));
    int width = 0;
    qsizetype widestLength = 0;
    for (int i = 0; i < count; ++i) {
        texts.push_back(
            fromCp1252(blockedLine(lines_->ArrPag[static_cast<std::size_t>(i)].LinhaRel, i + 1)));
        const int drawn = metrics.horizontalAdvance(texts.back());
        if (drawn > width) {
            width = drawn;
            widestLength = texts.back().size();
        }
    }
    const int lineHeight = metrics.boundingRect(texts.empty() ? QString() : texts.front()).height();
    QImage image(std::max(1, width), std::max(1, lineHeight * count + 20), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    std::optional<int> firstMarkedY;
    std::optional<int> rightEnd;
    for (int i = 0; i < count; ++i) {
        const render::TgArrPag& line = lines_->ArrPag[static_cast<std::size_t>(i)];
        const int y = lineHeight * i;
        const QString text =
            texts[static_cast<std::size_t>(i)].leftJustified(widestLength, QLatin1Char(' '));
        const QRect box(0, y, metrics.horizontalAdvance(text), lineHeight);
        painter.fillRect(box, toQColor(line.CorDeFundo));
        painter.setPen(toQColor(line.CorDaFonte));
        painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
        if (!line.TemPesquisa) continue;
        for (int j = 1; j <= render::kMarkedFields; ++j) {
            if (!line.CamposT[static_cast<std::size_t>(j)]) continue;
            const render::FieldPosition& field = fieldPositions[static_cast<std::size_t>(j)];
            if (field.column < 1 || field.width < 1) continue;
            const QString piece = text.mid(field.column - 1, field.width);
            const int x = metrics.horizontalAdvance(text.left(field.column - 1));
            const QRect mark(x, y, metrics.horizontalAdvance(piece), lineHeight);
            painter.fillRect(mark, QColor(0, 0, 128));
            painter.setPen(Qt::white);
            painter.drawText(mark, Qt::AlignLeft | Qt::AlignTop, piece);
            if (!firstMarkedY)
                rightEnd = rightEnd ? std::min(*rightEnd, mark.right()) : mark.right();
        }
        if (!firstMarkedY) firstMarkedY = y;
    }
    painter.end();
    image1_->setPixmap(QPixmap::fromImage(image));
    image1_->resize(image.size());
    fitCanvas();
    if (firstMarkedY) {
        QScrollBar* vertical = scrollBox_->verticalScrollBar();
        QScrollBar* horizontal = scrollBox_->horizontalScrollBar();
        vertical->setValue(0);
        horizontal->setValue(0);
        const QSize view = scrollBox_->viewport()->size();
        if (*firstMarkedY > view.height()) vertical->setValue(*firstMarkedY - view.height() + 200);
        if (rightEnd && *rightEnd > view.width())
            horizontal->setValue(*rightEnd - view.width() / 2);
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TEditForm::toggleFormMode() {
    // Both commands show the same tick; each flips it and the page is drawn again.
    auto* toggled = qobject_cast<QAction*>(sender());
    const bool on = toggled ? toggled->isChecked() : !ComFormulrio1->isChecked();
    ComFormulrio1->setChecked(on);
    ComFormulrio2->setChecked(on);
    redrawWithCurrentMarks();
}

void TEditForm::updateCaretLabel() {
    if (!textMode_) return;
    const QTextCursor cursor = memo_->textCursor();
    frame_.statusLabel().setText(QStringLiteral("Linha %1: Coluna %2")
                                     .arg(cursor.blockNumber() + 1)
                                     .arg(cursor.positionInBlock() + 1));
}

bool TEditForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == scrollBox_->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        QScrollBar* bar = scrollBox_->verticalScrollBar();
        if (wheel->angleDelta().y() < 0) {
            bar->setValue(bar->value() + 10);
        } else if (wheel->angleDelta().y() > 0 && bar->value() > 0) {
            bar->setValue(bar->value() - 10);
        }
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TEditForm::closeEvent(QCloseEvent* event) {
    emit closing(this);
    // The work files go with the document.
    document_.reset();
    event->accept();
}

}  // namespace vellumark::gui
