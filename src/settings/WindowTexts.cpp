#include "settings/WindowTexts.h"

namespace dialogtexts {

platform::ThreeWayQuestion closeWithChanges() {
    return {platform::AlertIcon::Caution,
            "変更した設定がまだ適用されていません。",
            "閉じる前に適用しますか？適用せずに閉じると、変更は失われます。",
            "適用して閉じる",
            "適用せずに閉じる",
            "キャンセル"};
}

}  // namespace dialogtexts
