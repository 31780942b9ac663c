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

inline constexpr const char* All[] = {LastLevel, Tutorial,    AppStartedNumber, AlreadyRated, SoundOn,   MusicOn,         LevelReward,
                                      VremeQuit, CoinAmmount, NoAds,            AdCount,      RateCheck, ProcessCountRate};

}  // namespace tr::keys
