/*
 * Plays a movie file through CPlayer with MP3 sound decoded as the desktop decodes it, joining
 * each frame's samples and keeping the player's messages. It then reads the movie's definition a
 * second time to find the first main-timeline frame that starts an event sound.
 */
#include "tests/player/Hearing.h"

#include <fstream>
#include <iterator>

#include "player/Player.h"
#include "player/desktop/Mp3Decoding.h"

SHeard Hear(const std::string& movie) {
    std::ifstream in(movie, std::ios::binary);
    const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    SHeard heard;
    CPlayer player(bytes, "movie.swf");
    player.EnableSound(DecodeMp3Frames);
    for (int i = 0; i < player.FrameCount(); ++i) {
        player.Advance();
        heard.stereo.insert(heard.stereo.end(), player.FrameSound().begin(),
                            player.FrameSound().end());
    }
    heard.messages = player.Messages();
    CMessages messages;
    // The second read gets its own CMessages, so whatever it reports stays out of heard.messages.
    const auto definition = CMovieDefinition::Read(bytes, "movie.swf", messages);
    const auto& frames = definition->Root().frames;
    for (size_t f = 0; f < frames.size() && heard.firstSoundStart < 0; ++f) {
        for (const SControl& c : frames[f]) {
            if (std::holds_alternative<SStartSound>(c)) {
                heard.firstSoundStart = static_cast<int>(f);
            }
        }
    }
    return heard;
}
