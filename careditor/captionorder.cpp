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
