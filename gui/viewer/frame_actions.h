#pragma once
// Every command of the main frame: menus, shortcuts and toolbar buttons with their hints.
// The toolbar buttons are actions of their own: they stay enabled and do nothing without a
// report window, while the menu commands follow the open/close state.
#include <QList>

class QAction;
class QActionGroup;
class QMainWindow;
class QMenu;
class QToolBar;

namespace vellumark::gui {

class PositionControls;

struct FrameActions {
    // "Arquivo"
    QAction* abrir;
    QAction* abrirAssistido;
    QAction* abrirRemoto;
    QAction* fechar;
    QAction* configurarImpressora;
    QAction* fonteImpressao;
    QAction* imprimirRelatorio;
    QAction* montarTemplate;
    QAction* descompactar;
    QAction* pesquisarEmGrupo;
    QAction* sair;
    // "Editar"
    QAction* copiarPagina;
    QAction* zoomIn;
    QAction* zoomOut;
    QAction* normal;
    QAction* fonteVideo;
    QAction* corFundo;
    QAction* modoTexto;
    QAction* copiarSelecionado;
    // "Escala", from the top: page width, page height, 200, 150, 100, 75, 50 percent.
    QList<QAction*> scales;
    QActionGroup* scaleGroup;
    // "Pesquisar"
    QAction* montarQuery;
    QAction* repetePesquisa;
    QAction* pesquisaProxima;
    QAction* pesquisaAnterior;
    QAction* especial;
    QAction* localizar;
    QAction* localizarProxima;
    // "Página"
    QAction* paginaProxima;
    QAction* paginaAnterior;
    QAction* paginaPrimeira;  // Ctrl+Home
    QAction* paginaUltima;    // Ctrl+End
    // "Janela"
    QAction* empilhar;
    QAction* ladoALado;
    QAction* cascata;
    QAction* rearranjaIcons;
    QMenu* janelaMenu;
    // "Info" and "Help"
    QAction* infoMenu;
    QAction* sobre;
    QAction* help;
    QAction* helpSobre;

    // Toolbar buttons.
    QAction* toolAbrir;
    QAction* toolImprimir;
    QAction* toolTemplate;
    QAction* toolDescompactar;
    QAction* toolZoomIn;
    QAction* toolZoomOut;
    QAction* toolNormal;
    QAction* toolMontarQuery;
    QAction* toolRepete;
    QAction* toolEspecial;
    QAction* toolScript;
    QAction* toolAnotacaoGrafica;
    QAction* toolAnotacaoTexto;
    QAction* indicadorGrafica;
    QAction* indicadorTexto;

    // Enabled by the first report opened and disabled again when the last one closes.
    QList<QAction*> enabledWhileOpen;
};

// Builds the menu bar and the toolbar of `frame`. Commands that this build does not offer yet
// are disabled and say so in their tool tip.
FrameActions createFrameActions(QMainWindow& frame, QToolBar& toolbar);

// The tool tip of a command this build does not offer yet.
QString notAvailableYetHint();

}  // namespace vellumark::gui
