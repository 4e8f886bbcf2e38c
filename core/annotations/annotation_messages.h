/*
 * Fixed user-facing texts for saving and deleting annotations and for refusing to annotate, shared
 * by the annotation windows and commands.
 */
#pragma once
// The annotation windows' and commands' own texts.
namespace vellumark::annotations {

// Text notes and drawings each have their own saved, deleted and error texts. Only the note save
// error is meant to take a suffix.
inline constexpr const char* kNoteSaved = "Anotação de texto salva com sucesso...";
// Followed by the database's own text.
inline constexpr const char* kNoteSaveError = "Erro ao tentar salvar a anotação: ";
inline constexpr const char* kNoteDeleted = "Anotação de texto excluída com sucesso...";
inline constexpr const char* kNoteDeleteError = "Erro ao tentar excluir a anotação de texto...";
inline constexpr const char* kDrawingSaved = "Anotação gráfica salva com sucesso...";
inline constexpr const char* kDrawingSaveError = "Erro ao tentar salvar a anotação...";
inline constexpr const char* kDrawingDeleted = "Anotação gráfica excluída com sucesso...";
inline constexpr const char* kDrawingDeleteError = "Erro ao tentar excluir a anotação gráfica...";
// Asked about unsaved drawings; kSaveNotesQuestion is the matching question for text notes.
inline constexpr const char* kSaveDrawingsQuestion =
    "Deseja salvar as anotações gráficas realizadas?";
inline constexpr const char* kSaveNotesQuestion = "Deseja salvar as anotações de texto realizadas?";
inline constexpr const char* kZoomRefusal = "Volte ao zoom \"normal\" para anotar...";

}  // namespace vellumark::annotations
