import Foundation

func greet() {
    print("hi")
}
