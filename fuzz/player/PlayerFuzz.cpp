#include "fuzz/player/PlayerFuzz.h"

#include <vector>

#include "player/Player.h"
#include "player/PlayerError.h"

int FuzzPlayer(const uint8_t* pData, size_t nSize) {
    const std::vector<uint8_t> file(pData, pData + nSize);
    try {
        // A movie that loads another movie gets itself again.
        CPlayer player(file, "fuzz.swf", [&file](const std::string&) { return file; });
        SPicture picture;
        // Small, so that each input stays quick whatever stage size it claims.
        picture.Reset(64, 48, 0);
        for (int i = 0; i < 4; ++i) {
            player.Advance();
            player.MouseMove(10.0 * i, 8.0 * i);
            player.MouseDown();
            player.MouseUp();
            player.KeyPress(i == 0 ? uint8_t{CPlayer::kKeyEnter} : uint8_t{' '});
            player.Render(picture);
        }
        player.GetVariable("/a:b");
    } catch (const CPlayerError&) {
    }
    return 0;
}
