#pragma once
// The report window: one open report, one page shown at a time, drawn as a page (graphic
// mode), as text in a read-only text box (text mode), or laid over the report's designed form.
// It stands on its own: it is given what it needs (ReportWindowContext), the frame asks it to
// act through its intent methods and hears what happened through its signals. Its display
// lines come masked from the display-line builder; nothing it shows, copies or writes holds a
// blocked column. For a user without masking rules it keeps the inflated page in the page
// cache file, so a redraw never reads the report; for a user with rules it keeps it in memory
// only, so the clear page never reaches the disk.
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/common/interaction.h"
#include "core/render/display_lines.h"
#include "core/render/display_settings.h"
#include "core/render/field_blocker.h"
#include "core/render/graphic_page.h"
#include "core/render/page_model.h"
#include "core/store/report_document.h"
#include "core/store/store_session.h"
#include "gui/paint/qt_font_metrics.h"
#include "gui/viewer/position_controls.h"
#include "gui/viewer/report_hits.h"

class QAction;
class QHelpEvent;
class QLabel;
class QMenu;
class QScrollBar;
class QScrollArea;
class QTextEdit;

namespace vellumark::gui {

class PageView;

// What a report window is given. The references outlive the window.
struct ReportWindowContext {
    common::Interaction& interaction;
    store::StoreSession& session;
    // Program-wide printer font and band colour: read again at every open, shared by every
    // window.
    render::DisplaySettings& displaySettings;
    std::filesystem::path settingsDirectory;
    render::FieldBlocker blocker;  // the user's masking rules for this report; empty for none
};

// The frame's two position rows while this window is active; the window keeps them.
struct ReportPositions {
    ScrollState hits;
    ScrollState pages;
};

// Scale commands of the "Escala" menu, from the top: page width, page height, 200, 150, 100,
// 75, 50 percent.
inline constexpr int kScaleCount = 7;
inline constexpr int kScale100 = 4;

class TEditForm : public QWidget {
    Q_OBJECT
  public:
    explicit TEditForm(ReportWindowContext context, QWidget* parent = nullptr);
    ~TEditForm() override;

    // Shows `document`, opened through the checked open under the blocker this window was
    // given, from page 1.
    void Open(store::ReportDocument document);

    // Intents.
    // Shows page `page` (from 1); `marks` draws the search marks.
    void showPage(int page, bool marks = false);
    // Draws the page shown again with its current marks.
    void redraw();
    // Scale command `index` (see kScale100).
    void setScale(int index);
    // Zoom by `step` points: the page bitmap is drawn again and the text box's font follows.
    void zoomBy(int step);
    void resetZoom();
    void setTextMode(bool text);
    void setScreenFont(const render::FontSetting& font);
    void setFormMode(bool on);
    // For a report the service masked: the columns it blanked on each page (from 1), tinted
    // and named as the window's own masking is. Redraws the page shown.
    using ServiceBlanks = std::function<std::vector<std::vector<render::ColumnSpan>>(int page)>;
    void setServiceBlanks(ServiceBlanks blanks);
    // A free-text find mark for the next drawing; drawn once.
    void setFindMark(const render::FindMark& mark);
    // The search hits of the page and the columns of their fields, for pages shown with marks.
    void setSearchMarks(std::vector<render::LineHit> hits,
                        const render::FieldPositionTable& fieldPositions);
    // Keeps the frame's hit row for this window and tells the frame (hitPositionChanged).
    void setHitPositions(const ScrollState& state);
    // "Copiar Página": the page's display lines, as masked, to the clipboard.
    void copyPage();
    void copySelection();
    // Draws the display lines as the page bitmap at the zoomed font size.
    void FastImageReload();
    // Page image mode: the page shown painted at 1:1 into the page bitmap at the origin (its
    // size is the result); `showPageImage` also puts that bitmap in place of the page display.
    QSize MoveDFActiveParaImage1();
    QSize showPageImage();
    // Another page's display lines laid out as this window draws its pages, for printing:
    // over the designed form while the window shows it, else as the drawn page.
    render::Page pageModelFor(const render::PageDisplayLines& lines);

    // State, read only.
    int Paginas() const;
    int currentPage() const { return PaginaAtu; }
    bool marksShown() const { return MarcaAtu; }
    int zoomLevel() const { return ZoomLevel; }
    int scale() const { return LastScale; }
    bool isTextMode() const { return textMode_; }
    bool isFormShown() const { return Mascara; }
    const render::FontSetting& screenFont() const { return Video; }
    const ReportPositions& positions() const { return positions_; }
    const render::PageDisplayLines& displayLines() const { return *lines_; }
    const store::ReportDocument& document() const { return *document_; }
    store::ReportDocument& document() { return *document_; }
    // False once the window has closed its report.
    bool isOpen() const { return document_.has_value(); }
    // How this user's display lines are laid out, masked: for readers of whole pages.
    render::DisplayLineOptions pageLineOptions() const;
    const render::FieldBlocker& blocker() const { return context_.blocker; }
    // The last easy query run in this window and the hit page it shows.
    ReportHits& searchHits() { return searchHits_; }
    const ReportHits& searchHits() const { return searchHits_; }
    // The page model shown in graphic mode, and the last page bitmap drawn.
    const render::Page& shownPage() const;
    QImage shownPageImage() const;
    QImage pageBitmap() const;
    std::filesystem::path pageTextFile() const;
    std::filesystem::path pageCacheFile() const;
    // The report's designed form, when one lies beside it.
    std::optional<std::filesystem::path> formFile() const;
    // Widgets a person uses directly: the text box and the pop-up menu's commands.
    QTextEdit& textBox() const { return *textBox_; }
    QScrollArea& scrollBox() const { return *scrollBox_; }
    // What scrolls inside the scroll box: the page display, the page bitmap and what lies on them.
    QWidget& pageCanvas() const { return *canvas_; }
    QMenu& popupMenu() const { return *popup_; }
    QAction* ComFormulrio1() const { return formCommand_; }
    QAction* ComFormulrio2() const { return popupFormCommand_; }
    // The pop-up's "Imprimir": the frame hooks it to its print command.
    QAction* PrintPageBMP1() const { return printCommand_; }

  signals:
    void pageShown(int page);
    void caretMoved(int line, int column);
    // PgDn, PgUp or the wheel went past the page's end (`step` 1) or its start (-1).
    void pageTurnWanted(int step);
    void textModeChanged(bool text);
    // The window's own scale was applied again while drawing.
    void scaleApplied(int index);
    // The window's hit row (positions().hits) changed.
    void hitPositionChanged();
    void closing(TEditForm* report);
    // Before the window moves to another page or closes: unsaved work of the page may be saved.
    void leavingPage();
    // After every page render, in every mode.
    void pageRendered();
    // The page bitmap was drawn again at the zoomed font, `size` large.
    void pageBitmapRedrawn(QSize size);

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CarregaImagem(bool marca, int pagAtu);
    void InicializaFontes();
    bool readPageBytes(int pagAtu, std::string& bytes);
    bool writeWorkFile(const std::filesystem::path& file, std::string_view bytes, const char* what);
    void showTextMode(std::optional<render::FindMark> mark);
    void showGraphicMode(std::optional<render::FindMark> mark);
    render::GraphicPageInput graphicInput(const render::FontSpec& font) const;
    // Lays the page over the designed form; the scroll position, or nothing when the form
    // could not be used (after its message).
    std::optional<int> showOnForm(const std::filesystem::path& formPath,
                                  const render::FontSpec& screenFont);
    void applyScale(int index);
    // At the end (`step` 1) or the start (-1) of what `bar` scrolls: asks for the next or the
    // previous page, shown from its end when going back. False when not at that edge.
    bool turnPageAtEdge(QScrollBar& bar, int step);
    void updateCaret();
    // Over a blanked field of the page shown: says the field is blocked (tool tip events of
    // the page display, the page bitmap and the text box).
    bool showBlockedFieldHint(QObject* watched, const QHelpEvent& event);
    bool blankedInTextAt(QPoint viewportPosition) const;
    void fitCanvas();
    QFont zoomedScreenFont() const;
    void showMessage(const std::string& text) const { context_.interaction.showMessage(text); }

    ReportWindowContext context_;
    std::optional<store::ReportDocument> document_;
    std::unique_ptr<render::PageDisplayLines> lines_;
    // The inflated page shown, held here instead of the page cache file while rules apply.
    std::string heldPage_;
    // The designed form, read once per window.
    std::optional<std::filesystem::path> formPath_;
    std::optional<render::Page> form_;
    QtFontMetrics metrics_;
    ServiceBlanks serviceBlanks_;

    // Window state of the report system, kept under its own names.
    int PaginaAtu = 0;
    bool MarcaAtu = false;
    bool Mascara = false;
    int ZoomLevel = 0;
    int LastScale = kScale100;
    render::FontSetting Video;
    ReportPositions positions_;
    std::optional<render::FindMark> findMark_;
    std::vector<render::LineHit> pageHits_;
    // Where the tinted blanked fields lie on the page display (at scale 1) and the bitmap.
    std::vector<render::PageArea> blankedOnDisplay_;
    std::vector<render::PageArea> blankedOnBitmap_;
    render::FieldPositionTable fieldPositions_{};
    ReportHits searchHits_;
    bool textMode_ = false;

    QTextEdit* textBox_;
    QScrollArea* scrollBox_;
    QWidget* canvas_;
    PageView* pageDisplay_;
    QLabel* pageBitmap_;
    QMenu* popup_;
    QAction* popupTextMode_;
    QAction* formCommand_;       // held by the window, hidden until a form is loaded
    QAction* popupFormCommand_;  // in the pop-up menu, disabled until a form is loaded
    QAction* printCommand_;
};

}  // namespace vellumark::gui
