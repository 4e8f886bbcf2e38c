#pragma once
// The report window: one open report, one page shown at a time, drawn as a page (graphic
// mode), as text in a read-only text box (text mode), or laid over the report's designed form.
// It keeps the inflated page in the page cache file, so a redraw never reads the report, and
// the page's display lines in the page text file for copying and printing.
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/render/display_lines.h"
#include "core/render/display_settings.h"
#include "core/render/field_blocking.h"
#include "core/render/graphic_page.h"
#include "core/store/report_document.h"
#include "gui/viewer/position_controls.h"

class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class QTextEdit;

namespace vellumark::gui {

class PageView;
class TFrameForm;

class TEditForm : public QWidget {
    Q_OBJECT
  public:
    explicit TEditForm(TFrameForm& frame, QWidget* parent = nullptr);
    ~TEditForm() override;

    // Opens the report and shows page 1; false (after the message) when it cannot be opened.
    bool Open(const QString& fileName, bool ehRemoto);
    int Paginas() const;
    const store::ReportDocument& document() const { return *document_; }

    // Builds and shows page `pagAtu` (from 1); `marca` draws the search marks.
    void CarregaImagem(bool marca, int pagAtu);
    void redrawWithCurrentMarks() { CarregaImagem(MarcaAtu, PaginaAtu); }
    // Redraws the display lines as a bitmap at the zoomed font size.
    void FastImageReload();
    // Resets the fonts and band colour and reads (or creates) the display settings files.
    void InicializaFontes();

    // Scale command `index` of the "Escala" menu, from the top (page width, page height,
    // 200, 150, 100, 75, 50 percent).
    void applyScale(int index);
    bool isTextMode() const;
    void setTextMode(bool text);
    // The text box's font by one point per step; reset goes back to the screen font's size.
    void growTextFont(int step);
    void resetTextFont();

    // The line as shown: after field blocking when blocking rules exist (`number` from 1).
    std::string blockedLine(const std::string& line, int number) const;
    std::filesystem::path pageTextFile() const;
    std::filesystem::path pageCacheFile() const;
    // Runs before the page is left (offer to save annotations); the annotations fill it.
    void offerToSaveAnnotations();
    // The report's designed form, when one lies beside it.
    std::optional<std::filesystem::path> formFile() const;

    const render::PageDisplayLines& displayLines() const { return *lines_; }
    QTextEdit& memo() const { return *memo_; }
    QScrollArea& scrollBox() const { return *scrollBox_; }
    PageView& pageDisplay() const { return *display_; }
    QLabel& image1() const { return *image1_; }
    QMenu& popupMenu() const { return *popup_; }

    // Window state of the report system, kept under its own names.
    int PaginaAtu = 0;
    bool MarcaAtu = false;
    bool Mascara = false;
    int ZoomLevel = 0;
    QAction* LastScale = nullptr;
    render::FontSetting Video;
    long long JJJ = 0;
    ScrollState Scroll1;
    ScrollState Scroll2;
    bool TemAnotacaoGrafica = false;
    bool TemAnotacaoDeTexto = false;
    bool FezAnotacoesGraficas = false;
    bool FezAnotacoesDeTexto = false;
    QAction* ComFormulrio1;  // held by the window, hidden until a form is loaded
    QAction* ComFormulrio2;  // in the pop-up menu, disabled until a form is loaded

    // Filled by the search, the find and the catalogue; empty until they do.
    std::vector<render::LineHit> pageHits;
    render::FieldPositionTable fieldPositions{};
    std::optional<render::FindMark> findMark;
    render::FieldBlocker blocker;
    // Page-leave hook of the annotations.
    std::function<void(TEditForm&)> onLeavingPage;

  signals:
    void closing(TEditForm* report);

  protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    bool readPageBytes(int pagAtu, std::string& bytes);
    void showTextMode();
    void showGraphicMode();
    // Lays the page over the designed form; the scroll position, or nothing when the form
    // could not be used (after its message).
    std::optional<int> showOnForm(const std::filesystem::path& formPath,
                                  const render::FontSpec& screenFont);
    void toggleFormMode();
    void updateCaretLabel();
    void fitCanvas();
    QFont zoomedScreenFont() const;

    TFrameForm& frame_;
    std::optional<store::ReportDocument> document_;
    std::unique_ptr<render::PageDisplayLines> lines_;
    QTextEdit* memo_;
    QScrollArea* scrollBox_;
    QWidget* canvas_;
    PageView* display_;
    QLabel* image1_;
    QMenu* popup_;
    QAction* popupModoTexto_;
    bool textMode_ = false;
};

}  // namespace vellumark::gui
