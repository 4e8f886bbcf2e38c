/*
 * Gives the help for each column of the extractor's field grid and field-rule grid. The help is a
 * list of pages, each page a list of lines. Field column 6 reuses the template editor's help on
 * its blank-treatment row. Any other column number gives an empty list.
 */
#include "gui/export/extract_cell_help.h"

#include "gui/export/template_row_help.h"

namespace vellumark::gui {
namespace {

// The template editor's help on its blank-treatment row says the same.
constexpr int kTemplateBlanksRow = 5;

}  // namespace

// Help lines longer than a source line are split into adjacent literals on purpose.
// NOLINTBEGIN(bugprone-suspicious-missing-comma)
QList<QStringList> extractFieldColumnHelp(int column) {
    // Columns are numbered from 1 as the grid shows them.
    switch (column) {
        case 1:
            return {{"Nome do Campo"}};
        case 2:
            return {{"Coluna no relatório onde o campos se inicia"}};
        case 3:
            return {{"Linha onde se encontra o campo",
                     "Se o campo está em mais de uma linha do relatório, use \"*\"",
                     "dessa forma os dados serão extraídos de acordo com a informação",
                     "do range de linhas acima"}};
        case 4:
            return {{"Tamanho do campo, número de caracteres a serem extraídos"}};
        case 5:
            // The second and third literals join into one line, so this page has two lines.
            return {{"Deslocamento em relação à linha corrente",
                     "Desta maneira é possível extrair os dados de uma linha acima ou abaixo da "
                     "linha corrente"}};
        case 6:
            // Taken from the template editor so both places read alike.
            return templateRowHelp(kTemplateBlanksRow);
        case 7:
            // The second and third literals join, so this page has six lines.
            return {
                {"Use \"S\" quando o campo for obrigatório, \"N\" quando não for obrigatório ou",
                 "\"C\" quando o valor deste campo deverá ser carregado na memória para "
                 "descarga ",
                 "junto com uma linha posterior",
                 "Quando o campo é obrigatório e, por alguma razão, seu conteúdo for vazio",
                 "a linha do registro resultante da extração será desprezada",
                 "IMPORTANTE: TODOS OS CAMPOS \"C\" DEVEM VIM ANTES DOS TIPO \"S\""}};
        case 8:
            // One page of five lines: the field type letters.
            return {{"Tipo do Campo a ser Trabalhado", "C - Caracter", "N - Numérico",
                     "F - Ponto Flutuante -> Numérico com Decimais ( , -> Real )",
                     "D - Ponto Flutuante -> Numérico com Decimais ( . -> Dollar )"}};
        case 9:
            // Two pages, date/time masks first, then general masks. Each has five lines once the
            // split literals join.
            return {
                {"Máscara do campo como está representada no relatório ( Data e/ou Hora )",
                 "AAAA = Ano com 4 dígitos, AA = 2 dígitos, MM = mês, MMM = mês literal e DD "
                 "= dia",
                 "HH = hora, NN = minuto e SS = segundo ", "Ex.: DD/MM/AA, DD/MM/AAAA, HH:NN:SS ",
                 "Use o tipo de campo = C, juntamente com a máscara de entrada"},
                {"Máscara do campo como está representada no relatório ( Geral )",
                 "C = Caracter desejado; X = Caracter a ser rejeitado", "Ex.: CCCCXCCCCXCCCCXCCCC ",
                 "Se Usar T, O caracter no relatório será trocado pelo próximo caracter "
                 "informado",
                 "Se MMM for usado, significa que o mês é literal. Ex.: NOV"}};
        case 10:
            // One page of six lines.
            return {{"Máscara do campo do relatório como deverá ser exportado ( Data e/ou Hora )",
                     "AAAA = Ano com 4 dígitos, AA = ano com 2 dígitos, MM = mês e DD = dia",
                     "HH = hora, NN = minuto e SS = segundo ",
                     "Ex.: DD/MM/AA, DD/MM/AAAA, HH:NN:SS ",
                     "Se o campo de entrada for F ou D, coloque aqui o tipo de saída: F ou D ",
                     "caso deseje eliminar a formatação e/ou alterar o ponto flutuante gerado"}};
        default:
            // Column 0, 11 or any other number yields no pages.
            return {};
    }
}
// NOLINTEND(bugprone-suspicious-missing-comma)

QList<QStringList> extractFieldRuleColumnHelp(int column) {
    switch (column) {
        case 1:
            return {{"Nome do Campo"}};
        case 2:
            // The five rule types, in the order the next column details them.
            return {{"Tipo da Regra de Filtragem do Campo:",
                     "CHARINC - Únicos Caracteres Aceitos no Campo",
                     "STRINC - String existente na linha a ser extraída",
                     "CHAREXC - Caracteres NÃO Aceitos no Campo",
                     "STREXC - String existente na linha a ser rejeitada",
                     "STRINCAMPO - String a ser inserida no campo"}};
        case 3:
            // The detail syntax for each rule type, in the same order as column 2.
            return {{"Detalhamento da regra de filtragem especificada no campo anterior",
                     "CHARINC - 'a..z','0','%'", "STRINC - Col,Tam='str'",
                     "CHAREXC - 'a..z','0','%'", "STREXC - Col,Tam='str'",
                     "STRINCAMPO - Col,Tam='str'"}};
        default:
            // Columns other than 1 to 3 have no help.
            return {};
    }
}

}  // namespace vellumark::gui
