// Row 3: white, showing the value converted into its own unit.
ValueRow {
    row: 3
}
