/*
 * Orders captions as a list of indexes, by the default locale's case-sensitive collation.
 * stable_sort keeps captions that compare equal in their given order. LoadedCaptionOrder sorts
 * only up to the last non-empty caption.
 */
#include "captionorder.h"

#include <QCollator>

#include <algorithm>
#include <numeric>

std::vector<qsizetype> CaptionOrder(const QStringList& captions) {
    QCollator collator; // the default locale, which is the user's unless the program sets another
    collator.setCaseSensitivity(Qt::CaseSensitive);
    std::vector<qsizetype> order(static_cast<std::size_t>(captions.size()));
    std::iota(order.begin(), order.end(), qsizetype{0});
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return collator.compare(captions[a], captions[b]) < 0;
    });
    return order;
}

std::vector<qsizetype> LoadedCaptionOrder(const QStringList& captions) {
    qsizetype sorted = captions.size();
    // Example: {"b","a","",""} gives sorted = 2, so the order is {1,0} followed by {2,3}.
    while (sorted > 0 && captions[sorted - 1].isEmpty()) {
        --sorted;
    }
    std::vector<qsizetype> order = CaptionOrder(captions.mid(0, sorted));
    for (qsizetype i = sorted; i < captions.size(); ++i) {
        order.push_back(i);
    }
    return order;
}
