#pragma once
// Reads PDF files back through poppler's tools, as an outside reader would.
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace vellumark::gui {

inline std::string outputOf(const QString& command) {
    std::string text;
    FILE* pipe = ::popen(command.toStdString().c_str(), "r");
    if (pipe == nullptr) return text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    ::pclose(pipe);
    return text;
}

inline QString pdfText(const QString& pdf) {
    return QString::fromStdString(outputOf(QStringLiteral("pdftotext -layout '%1' -").arg(pdf)));
}

// -1 when the file is no PDF poppler can read.
inline int pdfPages(const QString& pdf) {
    const std::string info = outputOf(QStringLiteral("pdfinfo '%1' 2>/dev/null").arg(pdf));
    const std::size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

}  // namespace vellumark::gui
