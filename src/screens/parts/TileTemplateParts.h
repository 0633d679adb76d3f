#pragma once

// The element names of a tile (screens::TileTemplate), used by the screen, its
// controller (dashboard::Box) and their tests. Scripts name the same elements by these
// strings. Numbered elements carry their number after the prefix ("type_3",
// "dataImage_0", "entertainButton_2").
namespace vornik::screens::tile_parts {

inline constexpr char BackgroundImage[] = "backgroundImage";
inline constexpr char GenerellButton[] = "generellButton";  // the tile-wide button
inline constexpr char SpriteIcon[] = "SpriteIcon";
inline constexpr char BoxNameTxt[] = "boxName_Txt";
inline constexpr char NextArrow[] = "nextArrow";
inline constexpr char StaleMark[] = "staleMark";

// The faces, one per kind, under Types.
inline constexpr char Types[] = "types";
inline constexpr char TypePrefix[] = "type_";
inline constexpr char Hint[] = "hint";  // the navigation face's
inline constexpr char EntertainButtonBigPrefix[] = "entertainButtonBig_";
inline constexpr char EntertainButtonPrefix[] = "entertainButton_";
inline constexpr char StatusText[] = "statusText";
// The large fuel face, and the small one with the suffixes of their tile fields.
inline constexpr char FuelAmountText[] = "fuelAmountText";
inline constexpr char FuelSlider[] = "fuelSlider";
inline constexpr char FuelButton[] = "fuelButton";
inline constexpr char FuelAmountTextSmall[] = "fuelAmountText_Small";
inline constexpr char FuelSliderSmall[] = "fuelSlider_Small";
inline constexpr char FuelButtonSmall[] = "fuelButton_small";
inline constexpr char ScoreText[] = "scoreText";
inline constexpr char ScoreCaption[] = "scoreCaption";
inline constexpr char MapButton[] = "mapButton";
inline constexpr char AppointmentButton[] = "appointmentButton";
inline constexpr char EFuelButtonSmall[] = "efuelButton_small";

// The four value slots under DataImages, each with its icon and text.
inline constexpr char DataImages[] = "dataImages";
inline constexpr char DataImagePrefix[] = "dataImage_";
inline constexpr char DataImagesIcon[] = "dataImagesIcon";
inline constexpr char DataText[] = "dataText";

// The edit overlay with the tile's delete control.
inline constexpr char BoxEdit[] = "boxEdit";
inline constexpr char DeleteButton[] = "deleteButton";

}  // namespace vornik::screens::tile_parts
