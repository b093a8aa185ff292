#pragma once

// Where Find shows its hits. Find locates a hit in the data module's lists and reports which
// list holds it; the window behind this interface brings that list's page and detail tab to the
// front. So Find knows no window, and the window decides how a hit is shown.
class FoundHitView
{
public:
    // The list that holds a hit.
    enum class Place
    {
        Machine,
        MachinePart,
        SparePart,
        Installation,
        Medium,
        Product,
        Vendor
    };

    virtual void showFoundHit(Place place) = 0;

protected:
    ~FoundHitView() = default;
};
