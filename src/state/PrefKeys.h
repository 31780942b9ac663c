#pragma once
// Every key the game keeps in the settings store. Spelled exactly as stored; case matters.

namespace tr::keys {

inline constexpr const char* LastLevel = "LastLevel";
inline constexpr const char* Tutorial = "TUTORIAL";
inline constexpr const char* AppStartedNumber = "appStartedNumber";
inline constexpr const char* AlreadyRated = "alreadyRated";
inline constexpr const char* SoundOn = "SoundOn";
inline constexpr const char* MusicOn = "MusicOn";
inline constexpr const char* LevelReward = "LevelReward";
inline constexpr const char* VremeQuit = "VremeQuit";
inline constexpr const char* CoinAmmount = "Coin ammount";
inline constexpr const char* NoAds = "noAds";
inline constexpr const char* AdCount = "adCount";
inline constexpr const char* RateCheck = "rateCheck";
inline constexpr const char* ProcessCountRate = "processCount_rate";
// Chosen in the parents' corner; missing means off.
inline constexpr const char* RelaxedPlay = "relaxedPlay";
inline constexpr const char* KeepRoomsOpen = "keepRoomsOpen";
// Rooms finished at least once, one bit per room (bit 0 = room 1); missing means none.
inline constexpr const char* FinishedRooms = "finishedRooms";

inline constexpr const char* All[] = {LastLevel,        Tutorial,    AppStartedNumber, AlreadyRated, SoundOn, MusicOn,
                                      LevelReward,      VremeQuit,   CoinAmmount,      NoAds,        AdCount, RateCheck,
                                      ProcessCountRate, RelaxedPlay, KeepRoomsOpen,    FinishedRooms};

}  // namespace tr::keys
