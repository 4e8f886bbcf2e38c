/*
 * Builds the main frame's menu bar and toolbar and returns every action in one FrameActions value.
 * A Builder remembers the menu added last, so each `menu` call must come before the commands that
 * belong to it. `Start` sets a command's first enabled state, and `kOpen` commands are also
 * collected in `enabledWhileOpen` for the frame to switch on and off. `Built::kNotYet` overrides
 * `Start`: the action stays disabled and its hint says it is not offered yet. Toolbar buttons are
 * never collected, so they start enabled unless marked not built.
 */
#include "gui/viewer/frame_actions.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QIcon>
#include <QMainWindow>
#include <QMenuBar>
#include <QStyle>
#include <QToolBar>

namespace vellumark::gui {
namespace {

// kOn starts enabled; kOpen starts disabled and is listed in enabledWhileOpen; kOff starts
// disabled and is not listed, so opening or closing a report leaves it as it is.
enum class Start { kOn, kOpen, kOff };
enum class Built { kYes, kNotYet };

// Holds the menu being filled, so commands are appended in the order they are declared, under the
// menu most recently added.
class Builder {
  public:
    Builder(QMainWindow& frame, QToolBar& toolbar, FrameActions& actions)
        : frame_(frame), toolbar_(toolbar), actions_(actions) {}

    // The new menu becomes the target of every following `command` call until the next `menu`; it
    // is returned for callers that keep it, such as "Janela" and "Info".
    QMenu* menu(const QString& title) {
        QMenu* menu = frame_.menuBar()->addMenu(title);
        menu->setToolTipsVisible(true);
        current_ = menu;
        return menu;
    }

    // Must be called after `menu`, since `current_` is null until then.
    QAction* command(const QString& caption, const QKeySequence& shortcut, Start start,
                     Built built = Built::kYes) {
        auto* action = current_->addAction(caption);
        action->setShortcut(shortcut);
        // kNotYet wins over `start` and skips enabledWhileOpen, so opening a report never enables
        // it; "Pesquisar em Grupo" (kOff, kNotYet) stays disabled with the hint.
        if (built == Built::kNotYet) {
            action->setEnabled(false);
            action->setToolTip(notAvailableYetHint());
        } else {
            // Only kOn starts enabled; kOpen waits for the first report to be opened.
            action->setEnabled(start == Start::kOn);
            if (start == Start::kOpen) actions_.enabledWhileOpen.append(action);
        }
        return action;
    }

    // Uses the application style's built-in icon, so the button always has one.
    QAction* tool(const QString& hint, QStyle::StandardPixmap icon, Built built = Built::kYes) {
        return described(toolbar_.addAction(QApplication::style()->standardIcon(icon), hint), hint,
                         built);
    }

    // A button with an icon of the desktop's icon theme, or the program's own when the theme
    // has none.
    QAction* tool(const QString& hint, const char* themeIcon, Built built = Built::kYes) {
        // For "zoom-in" the fallback is ":/icons/zoom-in.svg", taken only when the theme lacks
        // that name.
        const QString name = QString::fromLatin1(themeIcon);
        const QIcon icon =
            QIcon::fromTheme(name, QIcon(QStringLiteral(":/icons/%1.svg").arg(name)));
        return described(toolbar_.addAction(icon, hint), hint, built);
    }

  private:
    // A not-built button keeps its hint and gets " - " plus the not-yet text, so the tool tip
    // still names the button.
    QAction* described(QAction* action, const QString& hint, Built built) {
        action->setToolTip(hint);
        if (built == Built::kNotYet) {
            action->setEnabled(false);
            action->setToolTip(hint + " - " + notAvailableYetHint());
        }
        return action;
    }

    QMainWindow& frame_;
    QToolBar& toolbar_;
    FrameActions& actions_;
    // Null until the first `menu` call.
    QMenu* current_ = nullptr;
};

}  // namespace

// Shared by menu commands and toolbar buttons so both say the same thing.
QString notAvailableYetHint() {
    return QStringLiteral("Ainda não disponível nesta versão");
}

FrameActions createFrameActions(QMainWindow& frame, QToolBar& toolbar) {
    // Zero-initialised so pointers not yet assigned are null; the Builder appends to
    // `a.enabledWhileOpen` through its reference before `a` is returned.
    FrameActions a{};
    Builder b(frame, toolbar, a);
    // Builds Ctrl+key shortcuts; `none` below is an empty sequence, meaning no shortcut.
    const auto ctrl = [](Qt::Key key) { return QKeySequence(Qt::CTRL | key); };
    const auto none = QKeySequence();
    constexpr auto kNotYet = Built::kNotYet;

    b.menu(QStringLiteral("Arquivo"));
    a.abrir = b.command(QStringLiteral("&Abrir..."), ctrl(Qt::Key_A), Start::kOn);
    a.abrir->setToolTip(QStringLiteral("Abrir Relatório"));
    a.abrirAssistido = b.command(QStringLiteral("Abrir Assistido..."), ctrl(Qt::Key_B), Start::kOn);
    a.abrirRemoto = b.command(QStringLiteral("Abrir Remoto..."), ctrl(Qt::Key_D), Start::kOn);
    a.fechar = b.command(QStringLiteral("&Fechar"), ctrl(Qt::Key_F), Start::kOpen);
    a.configurarImpressora =
        b.command(QStringLiteral("Configurar Impressora..."), none, Start::kOpen);
    a.fonteImpressao =
        b.command(QStringLiteral("Configurar Fonte de Impressão ..."), none, Start::kOpen);
    a.imprimirRelatorio = b.command(QStringLiteral("Imprimir Relatório..."), none, Start::kOpen);
    a.montarTemplate =
        b.command(QStringLiteral("Montar Template de Exportação..."), none, Start::kOpen);
    a.descompactar = b.command(QStringLiteral("Descompactar Relatório..."), none, Start::kOpen);
    a.pesquisarEmGrupo =
        b.command(QStringLiteral("&Pesquisar em Grupo"), ctrl(Qt::Key_P), Start::kOff, kNotYet);
    a.sair = b.command(QStringLiteral("&Sair"), ctrl(Qt::Key_S), Start::kOn);

    b.menu(QStringLiteral("Editar"));
    a.copiarPagina = b.command(QStringLiteral("Copiar Página"), none, Start::kOpen);
    a.zoomIn = b.command(QStringLiteral("Aproximar (Zoom In)"), none, Start::kOpen);
    a.zoomOut = b.command(QStringLiteral("Afastar (Zoom Out)"), none, Start::kOpen);
    a.normal = b.command(QStringLiteral("Normal (100%)"), ctrl(Qt::Key_N), Start::kOpen);
    a.fonteVideo = b.command(QStringLiteral("Configurar Fonte de Vídeo ..."), none, Start::kOpen);
    a.corFundo = b.command(QStringLiteral("Configurar Cor do Fundo ..."), none, Start::kOpen);
    a.modoTexto = b.command(QStringLiteral("Modo Texto"), none, Start::kOpen);
    a.modoTexto->setCheckable(true);
    a.copiarSelecionado =
        b.command(QStringLiteral("Copiar Texto Selecionado"), ctrl(Qt::Key_C), Start::kOpen);

    b.menu(QStringLiteral("Escala"));
    // Parented to the frame so it lives as long as the actions; as an action group it is exclusive
    // by default, so checking one scale unchecks the others.
    a.scaleGroup = new QActionGroup(&frame);
    // The order sets the indices: "100 %" is index 4, matching kScale100 in the report window, and
    // "Largura da página" is index 0.
    for (const char* caption :
         {"Largura da página", "Altura da página", "200 %", "150 %", "100 %", "75 %", "50 %"}) {
        QAction* scale = b.command(QString::fromUtf8(caption), none, Start::kOpen);
        scale->setCheckable(true);
        a.scaleGroup->addAction(scale);
        a.scales.append(scale);
    }
    // Page width starts checked even though every scale is disabled until a report is open.
    a.scales.front()->setChecked(true);

    b.menu(QStringLiteral("Pesquisar"));
    a.montarQuery = b.command(QStringLiteral("&Montar Query Fácil"), ctrl(Qt::Key_M), Start::kOpen);
    a.repetePesquisa =
        b.command(QStringLiteral("&Repete Última Pesquisa"), ctrl(Qt::Key_R), Start::kOpen);
    a.pesquisaProxima =
        b.command(QStringLiteral("Próxima"), QKeySequence(Qt::Key_F2), Start::kOpen);
    a.pesquisaAnterior =
        b.command(QStringLiteral("Anterior"), QKeySequence(Qt::Key_F4), Start::kOpen);
    a.especial = b.command(QStringLiteral("Especial..."), none, Start::kOn);
    a.localizar = b.command(QStringLiteral("Localizar..."), none, Start::kOpen);
    a.localizarProxima =
        b.command(QStringLiteral("Localizar Próxima"), QKeySequence(Qt::Key_F3), Start::kOff);

    b.menu(QStringLiteral("Página"));
    a.paginaProxima = b.command(QStringLiteral("Próxima"), QKeySequence(Qt::Key_F5), Start::kOpen);
    a.paginaAnterior =
        b.command(QStringLiteral("Anterior"), QKeySequence(Qt::Key_F6), Start::kOpen);
    a.paginaPrimeira =
        b.command(QStringLiteral("Primeira"), QKeySequence(Qt::CTRL | Qt::Key_Home), Start::kOpen);
    a.paginaUltima =
        b.command(QStringLiteral("Última"), QKeySequence(Qt::CTRL | Qt::Key_End), Start::kOpen);

    // The menu is kept because the frame adds to it later; entries added after the separator fall
    // below the four arrangement commands.
    a.janelaMenu = b.menu(QStringLiteral("Janela"));
    a.empilhar = b.command(QStringLiteral("&Emplilhar"), none, Start::kOpen);
    a.ladoALado = b.command(QStringLiteral("Lado a Lado"), none, Start::kOpen);
    a.cascata = b.command(QStringLiteral("&Cascata"), none, Start::kOpen);
    a.rearranjaIcons = b.command(QStringLiteral("&Rearranja Icons"), none, Start::kOpen);
    a.janelaMenu->addSeparator();

    QMenu* info = b.menu(QStringLiteral("Info"));
    // The menu's own action is kept so the whole "Info" menu can be shown or hidden through one
    // action.
    a.infoMenu = info->menuAction();
    a.sobre = b.command(QStringLiteral("Sobre o Vellumark"), none, Start::kOn);
    // "Help" is a menu, so the about box is where a desktop user looks for it even when "Info"
    // is hidden; its first command opens the help pages.
    b.menu(QStringLiteral("Help"));
    a.help = b.command(QStringLiteral("Ajuda do Vellumark"), QKeySequence(Qt::Key_F1), Start::kOn);
    a.helpSobre = b.command(QStringLiteral("Sobre o Vellumark"), none, Start::kOn);

    // Toolbar buttons go through `tool`, not `command`, so they are not in enabledWhileOpen and
    // stay enabled without a report.
    a.toolAbrir = b.tool(QStringLiteral("Abrir Relatório"), QStyle::SP_DialogOpenButton);
    a.toolImprimir =
        b.tool(QStringLiteral("Imprimir Relatório"), QStyle::SP_FileDialogDetailedView);
    a.toolTemplate =
        b.tool(QStringLiteral("Montar Template de Exportação"), "x-office-spreadsheet");
    a.toolDescompactar = b.tool(QStringLiteral("Descompactar"), QStyle::SP_DialogSaveButton);
    // Separators split the buttons into file, zoom and search/annotation groups.
    toolbar.addSeparator();
    a.toolZoomIn = b.tool(QStringLiteral("Mais Zoom"), "zoom-in");
    a.toolZoomOut = b.tool(QStringLiteral("Menos Zoom"), "zoom-out");
    a.toolNormal = b.tool(QStringLiteral("Normal"), "zoom-original");
    toolbar.addSeparator();
    a.toolMontarQuery =
        b.tool(QStringLiteral("Montar Query de Pesquisa"), QStyle::SP_FileDialogContentsView);
    a.toolRepete = b.tool(QStringLiteral("Repete Pesquisa"), QStyle::SP_BrowserReload);
    a.toolEspecial = b.tool(QStringLiteral("Pesquisa Especial"), "system-search");
    a.toolScript = b.tool(QStringLiteral("Montar Script de Exportação"), "text-x-script");
    a.toolAnotacaoGrafica = b.tool(QStringLiteral("Anotação Gráfica"), "insert-image");
    a.toolAnotacaoTexto = b.tool(QStringLiteral("Anotação de Texto"), "insert-text");
    a.indicadorGrafica = b.tool(QStringLiteral("Página tem anotações Gráficas"), "image-x-generic");
    a.indicadorTexto = b.tool(QStringLiteral("Página tem anotações de Texto"), "text-x-generic");
    // The annotation indicators start hidden; the annotations code shows each one only when the
    // active window's page has that kind of annotation.
    a.indicadorGrafica->setVisible(false);
    a.indicadorTexto->setVisible(false);
    return a;
}

}  // namespace vellumark::gui
