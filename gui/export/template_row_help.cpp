/*
 * Maps a template row number to what the editor's help window shows for it. Each case returns a
 * list of windows, and each window is a list of lines whose first line is the title. The two
 * date-mask rows build their windows from one shared block of explanation lines.
 */
#include "gui/export/template_row_help.h"

namespace vellumark::gui {
namespace {

// Shared by rows 12 and 13 through withDateMask, so the mask letters are explained in one place
// and read the same in both windows.
const QStringList kDateMaskLines = {
    "AAAA = Ano com 4 dígitos, AA = ano com 2 dígitos, MM = mês e DD = dia",
    "HH = hora, NN = minuto e SS = segundo ",
    "Ex.: DD/MM/AA, DD/MM/AAAA, HH:NN:SS ",
};

// Puts the row's own title first and the three shared mask lines after it, so row 13's single
// window has four lines.
QStringList withDateMask(const QString& first) {
    return QStringList{first} + kDateMaskLines;
}

}  // namespace

// Most rows give one window built from a single braced list, and only row 12 gives two. Row
// numbers start at 1, so 0, negative numbers and anything above 15 fall to the default case.
QList<QStringList> templateRowHelp(int row) {
    switch (row) {
        case 1:
            return {{"Linha Inicial do Relatório onde se encontra o Campo a ser Exportado"}};
        case 2:
            return {{"Linha Final do Relatório onde se encontra o Campo a ser Exportado"}};
        case 3:
            return {{"Coluna do Relatório onde Começa o Campo a ser Exportado"}};
        case 4:
            return {{"Tamanho do Campo a ser Exportado"}};
        // After the title come the five blank-handling codes 0 to 4, one per line, in the order of
        // their numbers.
        case 5:
            return {{"Tratamento dos Brancos do Campo a ser Exportado",
                     "0 - Retira Todos os Brancos do Campo",
                     "1 - Retira os Brancos do Final do Campo",
                     "2 - Retira os Brancos do Início do Campo", "3 - Nenhum Tratamento de Brancos",
                     "4 - Retira os Brancos do Início e do Final do Campo"}};
        case 6:
            return {{"Nome do Campo a ser Exportado"}};
        // After the title come the four type letters C, N, F and D; F and D differ only in the
        // decimal separator they name.
        case 7:
            return {{"Tipo do Campo a ser Exportado", "C - Caracter", "N - Numérico",
                     "F - Float -> Numérico com Decimais ( , -> Real )",
                     "D - Float -> Numérico com Decimais ( . -> Dollar )"}};
        case 8:
            return {{"Filtro - Únicos Caracteres Aceitos no Campo",
                     "  Antes de Exportar o Campo, o Programa Verifica se há caracteres",
                     "  diferentes dos relacionados. Se sim, rejeita o campo ",
                     "Ex.: 'A..Z' -> só aceita caracteres entre 'A' e 'Z' maiúsculos",
                     "     '0..9','.',',' -> só numéricos, ponto e vírgula"}};
        case 9:
            return {{"Filtro - Caracteres NÃO Aceitos no Campo",
                     "  Antes de Exportar o Campo, o Programa Verifica se há caracteres",
                     "  iguais aos relacionados. Se sim, rejeita o campo ",
                     "Ex.: '/' -> rejeita se o Campo tem o caracter '/'",
                     "     'a..z' -> rejeita se o campo tem minúsculas"}};
        case 10:
            return {{"Filtro - String existente na linha a ser indexada",
                     "  Antes de Exportar o Campo, o Programa Verifica se há caracteres iguais",
                     "  aos relacionados na coluna especificada. Se não, rejeita o campo ",
                     "Ex.: 13,3='MOV' -> seleciona se a Linha contém o String 'MOV' na coluna 13",
                     " coluna,tamanho -> Coluna = 13 ; Tamanho = 3"}};
        case 11:
            return {{"Filtro - String existente na linha a ser rejeitada",
                     "  Antes de Exportar o Campo, o Programa Verifica se há caracteres iguais",
                     "  aos relacionados na coluna especificada. Se sim, rejeita o campo ",
                     "Ex.: 13,5='TOTAL' -> rejeita se a Linha contém o String 'TOTAL' na coluna 13",
                     " coluna,tamanho -> Coluna = 13 ; Tamanho = 5"}};
        // Two windows. The first is the four date-mask lines plus one line on using type C, which
        // makes five lines. The second is the general mask with its C/X letters.
        case 12:
            return {withDateMask("Máscara do campo como está representada no relatório ( Data e/ou "
                                 "Hora )") +
                        QStringList{"Use o tipo de campo = C, juntamente com a máscara de entrada"},
                    {"Máscara do campo como está representada no relatório ( Geral )",
                     "C = Caracter desejado; X = Caracter a ser rejeitado",
                     "Ex.: CCCCXCCCCXCCCCXCCCC "}};
        // One window of four lines: the title and then the shared mask lines.
        case 13:
            return {withDateMask(
                "Máscara do campo do relatório como deverá ser exportado ( Data e/ou Hora )")};
        case 14:
            return {{"Campo sem função"}};
        case 15:
            return {{"Livre "}};
        // An empty list means no window is shown for the row.
        default:
            return {};
    }
}

}  // namespace vellumark::gui
