#include "program_paths.h"

#include <QRegularExpression>

namespace demo {

namespace {

bool IsSeparator(QChar c) { return c == u'\\' || c == u'/'; }

bool StartsWithDriveLetter(const QString& path) {
    return path.size() >= 2 && path[1] == u':' && path[0].isLetter();
}

bool IsNetworkPath(const QString& path) { return path.startsWith(QStringLiteral("\\\\")); }

// "\\server\share" of a network path (without a trailing separator).
QString ServerAndShare(const QString& path) {
    static const QRegularExpression shareAtStart(QStringLiteral(R"(^\\\\[^\\]+\\[^\\]+)"));
    const QRegularExpressionMatch match = shareAtStart.match(path);
    return match.hasMatch() ? match.captured(0) : path;
}

}  // namespace

QString DriveRootOf(const QString& nativePath) {
    if (StartsWithDriveLetter(nativePath)) return nativePath.left(2) + u'\\';
    if (IsNetworkPath(nativePath)) return ServerAndShare(nativePath) + u'\\';
    return QStringLiteral("/");
}

QString DirectoryOf(const QString& nativePath) {
    qsizetype lastSeparator = nativePath.size() - 1;
    while (lastSeparator >= 0 && !IsSeparator(nativePath[lastSeparator])) --lastSeparator;
    if (lastSeparator < 0) return QString();
    const QString directory = nativePath.left(lastSeparator);
    // A root keeps its separator: "C:" alone would mean the current
    // directory of drive C, and "" is no directory at all.
    const bool isRoot = directory.isEmpty() || (directory.size() == 2 && StartsWithDriveLetter(directory));
    return isRoot ? nativePath.left(lastSeparator + 1) : directory;
}

}  // namespace demo
